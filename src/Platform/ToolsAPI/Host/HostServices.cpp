#include "Platform/ToolsAPI/Host/HostServices.h"

#include "Platform/ToolsAPI/Host/HostFileText.h"
#include "Platform/ToolsAPI/Host/HostFormFile.h"
#include "Platform/ToolsAPI/Host/HostModule.h"
#include "Platform/ToolsAPI/Host/HostStorage.h"
#include "Platform/Rtl/SysUtils.h"

#include <QFile>

namespace kyx::ota::host {

void* THostServices::QueryInterface(const char* Id) {
  // The environment options are answered here after Enter alone; the root's own QueryInterface
  // does not name them. The casts matter because the result travels as void*: this class has two
  // interface bases, and each may sit at a different address.
  if (SameInterfaceId(Id, IOTAEnvironmentOptions::IID)) return FRoot.Enter("QueryInterface") ? static_cast<IOTAEnvironmentOptions*>(this) : nullptr;
  return SameInterfaceId(Id, IOTAServices::IID) ? static_cast<IOTAServices*>(this) : FRoot.QueryInterface(Id);
}

QString THostServices::ExpandRootMacro(const QString& Value) {
  const auto Core = FRoot.Enter("ExpandRootMacro");
  if (!Core) return Value;
  QString Result = Value;
  // The macros run one after another over the same text, so a value that itself contains a macro
  // handled later is expanded too. With ROOT set to /opt/x, "$(root)/lib" becomes "/opt/x/lib"; a
  // name not in the table stays as written.
  for (const auto& [Name, Macro] : Core->RootMacros)
    Result.replace(QStringLiteral("$(%1)").arg(Name), Macro, Qt::CaseInsensitive);
  return Result;
}

std::shared_ptr<IOTAEnvironmentOptions> THostServices::GetEnvironmentOptions() {
  if (!FRoot.Enter("GetEnvironmentOptions")) return nullptr;
  return FRoot.Share<IOTAEnvironmentOptions>(this);
}

QVariant THostServices::GetOptionValue(const QString& Name) {
  const auto Core = FRoot.Enter("GetOptionValue");
  if (!Core) return {};
  const auto Found = Core->EnvironmentOptions.find(Name);
  if (Found != Core->EnvironmentOptions.end()) return Found->second;
  // An unknown name is recorded and answered with an invalid QVariant, so the caller can tell it
  // from a stored value that is valid.
  Core->Fail(QStringLiteral("GetOptionValue of the unknown option %1").arg(Name));
  return {};
}

void* THostPropertyEditorServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IKyxPropertyEditorServices::IID) ? static_cast<IKyxPropertyEditorServices*>(this)
                                                              : FRoot.QueryInterface(Id);
}

std::int32_t THostPropertyEditorServices::RegisterPropertyMapper(const std::shared_ptr<IKyxPropertyMapper>& Mapper) {
  const auto Core = FRoot.Enter("RegisterPropertyMapper");
  if (!Core) return -1;
  if (!Mapper) {
    Core->Fail(QStringLiteral("RegisterPropertyMapper without a mapper"));
    return -1;
  }
  Core->PropertyMappers.push_back(Mapper);
  Core->Count(QStringLiteral("property mapper registrations"));
  // The index is the mapper's place in the list. Emptied places are not filled again here: after
  // registering 0, 1 and 2 and removing 1, the next mapper gets 3.
  return static_cast<std::int32_t>(Core->PropertyMappers.size() - 1);
}

void THostPropertyEditorServices::UnregisterPropertyMapper(std::int32_t Index) {
  const auto Core = FRoot.Enter("UnregisterPropertyMapper");
  if (!Core || !Core->InRange("UnregisterPropertyMapper", Index, Core->PropertyMappers.size())) return;
  // A reference, because the place is emptied rather than erased; erasing would shift the indexes
  // other callers hold.
  auto& Mapper = Core->PropertyMappers[static_cast<std::size_t>(Index)];
  // A second removal is only recorded; the reset after it does nothing to an empty pointer.
  if (!Mapper) Core->Fail(QStringLiteral("UnregisterPropertyMapper(%1) twice").arg(Index));
  Mapper.reset();
}

void* THostWizardServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAWizardServices::IID) ? static_cast<IOTAWizardServices*>(this) : FRoot.QueryInterface(Id);
}

std::int32_t THostWizardServices::AddWizard(const std::shared_ptr<IOTAWizard>& Wizard) {
  const auto Core = FRoot.Enter("AddWizard");
  if (!Core) return -1;
  if (!Wizard) {
    Core->Fail(QStringLiteral("AddWizard without a wizard"));
    return -1;
  }
  // The host reads what the wizard says of itself once, as it registers it.
  QString Line;
  // The lambda fills Line by reference and Line is stored right below, so this counts on Deliver
  // running the call before it returns. The wizard is also asked before it enters the list.
  Core->Deliver(QStringLiteral("AddWizard"), [&] {
    Line = QStringLiteral("%1 %2 %3").arg(Wizard->GetIDString(), Wizard->GetName()).arg(Wizard->GetState());
  });
  const std::int32_t Index = Core->Wizards.Add(*Core, Wizard);
  Core->WizardLines.push_back(Line);
  return Index;
}

void THostWizardServices::RemoveWizard(std::int32_t Index) {
  const auto Core = FRoot.Enter("RemoveWizard");
  if (!Core) return;
  auto& Items = Core->Wizards.Items;
  // This test guards only the farewell call. An index that is out of range or already empty still
  // goes on to Remove.
  if (Index >= 0 && static_cast<std::size_t>(Index) < Items.size() && Items[static_cast<std::size_t>(Index)]) {
    // The copy keeps the wizard alive through its own Destroyed call, even if that call changes
    // the list.
    const auto Wizard = Items[static_cast<std::size_t>(Index)];
    Core->Deliver(QStringLiteral("Destroyed"), [&] { Wizard->Destroyed(); });
  }
  Core->Wizards.Remove(*Core, Index, false);
}

void* THostProjectGroup::QueryInterface(const char* Id) {
  // Unlike the services, the group does not pass other ids on to the root.
  return SameInterfaceId(Id, IOTAProjectGroup::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IOTAProjectGroup*>(this) : nullptr;
}

std::int32_t THostProjectGroup::ProjectCount() {
  const auto Core = FRoot.Enter("ProjectCount");
  return Core ? static_cast<std::int32_t>(Core->Projects.size()) : 0;
}

std::shared_ptr<IOTAProject> THostProjectGroup::Projects(std::int32_t Index) {
  const auto Core = FRoot.Enter("Projects");
  if (!Core || !Core->InRange("Projects", Index, Core->Projects.size())) return nullptr;
  return Core->Projects[static_cast<std::size_t>(Index)];
}

std::shared_ptr<IOTAProject> THostProjectGroup::ActiveProject() {
  const auto Core = FRoot.Enter("ActiveProject");
  // The core refers to the active project weakly, so this is null once that project is gone.
  return Core ? Core->ActiveProject.lock() : nullptr;
}

// Accepts only a project from the core's list, found by identity and not by name. The core's own
// pointer is what gets activated, since it has the host's type and not just the interface.
void THostProjectGroup::SetActiveProject(const std::shared_ptr<IOTAProject>& Project) {
  const auto Core = FRoot.Enter("SetActiveProject");
  if (!Core) return;
  for (const auto& Open : Core->Projects)
    if (static_cast<IOTAProject*>(Open.get()) == Project.get()) {
      ActivateProject(*Core, Open);
      return;
    }
  Core->Fail(QStringLiteral("SetActiveProject with a project the group does not hold"));
}

void* THostProjectFileStorage::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAProjectFileStorage::IID) ? static_cast<IOTAProjectFileStorage*>(this) : FRoot.QueryInterface(Id);
}

// Finds the section list that the two public methods share. The result points into the project's
// own data, so adding to it changes the project, and it must not be kept beyond the call. Core is
// handed back so that the caller holds the core alive while using the pointer; Entry puts the name
// of the public method into the recorded failure.
std::vector<std::shared_ptr<THostStorageNode>>* THostProjectFileStorage::Sections(const char* Entry, const std::shared_ptr<IOTAProject>& Project,
                                                                                  bool Local, std::shared_ptr<THostCore>& Core) {
  Core = FRoot.Enter(Entry);
  if (!Core) return nullptr;
  for (const auto& Open : Core->Projects)
    if (static_cast<IOTAProject*>(Open.get()) == Project.get()) return &Open->Project()->Sections[Local ? 1 : 0];
  Core->Fail(QStringLiteral("%1 for a project the host does not hold open").arg(QLatin1String(Entry)));
  return nullptr;
}

std::shared_ptr<IOTAStorageNode> THostProjectFileStorage::GetProjectStorageNode(const std::shared_ptr<IOTAProject>& Project,
                                                                                const QString& NodeName, bool LocalProjectFile) {
  std::shared_ptr<THostCore> Core;
  const auto Found = Sections("GetProjectStorageNode", Project, LocalProjectFile, Core);
  if (Found == nullptr) return nullptr;
  // Names are compared with case. A section that does not exist gives null without a recorded
  // failure, so callers can use this to ask whether it is there.
  for (const auto& Node : *Found)
    if (Node->Name() == NodeName) return Node;
  return nullptr;
}

std::shared_ptr<IOTAStorageNode> THostProjectFileStorage::AddNewSection(const std::shared_ptr<IOTAProject>& Project,
                                                                        const QString& SectionName, bool LocalProjectFile) {
  std::shared_ptr<THostCore> Core;
  const auto Found = Sections("AddNewSection", Project, LocalProjectFile, Core);
  if (Found == nullptr) return nullptr;
  if (SectionName.isEmpty()) {
    Core->Fail(QStringLiteral("AddNewSection without a name"));
    return nullptr;
  }
  // A section exists once: asking for it again answers it.
  for (const auto& Node : *Found)
    if (Node->Name() == SectionName) return Node;
  // The stored node itself is answered, so changes made through the result reach the project's
  // section.
  Found->push_back(std::make_shared<THostStorageNode>(Core, SectionName));
  return Found->back();
}

std::int32_t THostServices::AddNotifier(const std::shared_ptr<IOTAIDENotifier>& Notifier) {
  const auto Core = FRoot.Enter("IOTAServices.AddNotifier");
  return Core ? Core->IDENotifiers.Add(*Core, Notifier) : -1;
}

void THostServices::RemoveNotifier(std::int32_t Index) {
  if (const auto Core = FRoot.Enter("IOTAServices.RemoveNotifier")) Core->IDENotifiers.Remove(*Core, Index, false);
}

void* THostModuleServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAModuleServices::IID) ? static_cast<IOTAModuleServices*>(this) : FRoot.QueryInterface(Id);
}

std::shared_ptr<IOTAModule> THostModuleServices::CurrentModule() {
  const auto Core = FRoot.Enter("CurrentModule");
  // The last module of the list counts as the current one. TopBuffer and TopView read the same
  // entry, so the three agree.
  if (!Core || Core->Modules.empty()) return nullptr;
  return Core->Modules.back();
}

std::shared_ptr<IOTAModule> THostModuleServices::FindModule(const QString& FileName) {
  const auto Core = FRoot.Enter("FindModule");
  return Core ? Core->ModuleOf(FileName) : nullptr;
}

std::shared_ptr<IOTAProjectGroup> THostModuleServices::MainProjectGroup() {
  const auto Core = FRoot.Enter("MainProjectGroup");
  // Without an open project there is no group to answer, though the group object itself exists as
  // long as the root.
  if (!Core || Core->Projects.empty()) return nullptr;
  // The group is a member of the root, so the pointer handed out shares the root's ownership and
  // repeated calls give the same object.
  return FRoot.Share<IOTAProjectGroup>(&FRoot.FProjectGroup);
}

std::int32_t THostModuleServices::ModuleCount() {
  const auto Core = FRoot.Enter("ModuleCount");
  return Core ? static_cast<std::int32_t>(Core->Modules.size()) : 0;
}

std::shared_ptr<IOTAModule> THostModuleServices::Modules(std::int32_t Index) {
  const auto Core = FRoot.Enter("Modules");
  if (!Core || !Core->InRange("Modules", Index, Core->Modules.size())) return nullptr;
  return Core->Modules[static_cast<std::size_t>(Index)];
}

void* THostEditorServices::QueryInterface(const char* Id) {
  if (SameInterfaceId(Id, IOTAEditorServices::IID)) return static_cast<IOTAEditorServices*>(this);
  // The iterator has a switch of its own. It is tested here because the root's list of services
  // does not name this interface.
  if (SameInterfaceId(Id, IOTAEditBufferIterator::IID)) {
    const auto Core = FRoot.Enter("QueryInterface");
    return Core && Core->Enabled(IOTAEditBufferIterator::IID) ? static_cast<IOTAEditBufferIterator*>(this) : nullptr;
  }
  return FRoot.QueryInterface(Id);
}

std::shared_ptr<IOTAEditBuffer> THostEditorServices::TopBuffer() {
  const auto Core = FRoot.Enter("TopBuffer");
  if (!Core || Core->Modules.empty()) return nullptr;
  return Core->Modules.back()->Buffer();
}

std::shared_ptr<IOTAEditView> THostEditorServices::TopView() {
  const auto Core = FRoot.Enter("TopView");
  // A buffer can be without a view; then TopView gives null while TopBuffer still answers the
  // buffer.
  if (!Core || Core->Modules.empty() || Core->Modules.back()->Buffer()->Viewless()) return nullptr;
  return Core->Modules.back()->Buffer()->View();
}

std::shared_ptr<IOTAEditBufferIterator> THostEditorServices::GetEditBufferIterator() {
  const auto Core = FRoot.Enter("GetEditBufferIterator");
  // The same switch as in QueryInterface, so both ways to the iterator agree.
  if (!Core || !Core->Enabled(IOTAEditBufferIterator::IID)) return nullptr;
  return FRoot.Share<IOTAEditBufferIterator>(this);
}

std::int32_t THostEditorServices::Count() {
  const auto Core = FRoot.Enter("IOTAEditBufferIterator.Count");
  // Each module stands for one buffer, so EditBuffers takes 0 to Count() - 1, in the order of the
  // module list.
  return Core ? static_cast<std::int32_t>(Core->Modules.size()) : 0;
}

std::shared_ptr<IOTAEditBuffer> THostEditorServices::EditBuffers(std::int32_t Index) {
  const auto Core = FRoot.Enter("EditBuffers");
  if (!Core || !Core->InRange("EditBuffers", Index, Core->Modules.size())) return nullptr;
  return Core->Modules[static_cast<std::size_t>(Index)]->Buffer();
}

void* THostMessageServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAMessageServices::IID) ? static_cast<IOTAMessageServices*>(this) : FRoot.QueryInterface(Id);
}

std::int32_t THostMessageServices::GroupCount() {
  const auto Core = FRoot.Enter("GroupCount");
  return Core ? static_cast<std::int32_t>(Core->MessageGroups.size()) : 0;
}

std::shared_ptr<IOTAMessageGroup> THostMessageServices::GetGroup(std::int32_t Index) {
  const auto Core = FRoot.Enter("GetGroup");
  if (!Core || !Core->InRange("GetGroup", Index, Core->MessageGroups.size())) return nullptr;
  return Core->MessageGroups[static_cast<std::size_t>(Index)];
}

std::shared_ptr<IOTAMessageGroup> THostMessageServices::GetGroup(const QString& Name) {
  const auto Core = FRoot.Enter("GetGroup");
  if (!Core) return nullptr;
  for (const auto& Group : Core->MessageGroups)
    if (Group->Name().compare(Name, Qt::CaseInsensitive) == 0) return Group;
  return nullptr;
}


std::shared_ptr<IOTAMessageGroup> THostMessageServices::AddMessageGroup(const QString& Name) {
  const auto Core = FRoot.Enter("AddMessageGroup");
  if (!Core) return nullptr;
  // A group that exists is answered again: adding "build" after "Build" gives the first group,
  // under its first spelling. Creating it twice would leave the second out of reach by name.
  if (auto Existing = GetGroup(Name)) return Existing;
  Core->MessageGroups.push_back(std::make_shared<THostMessageGroup>(UnsharedCopy(Name)));
  return Core->MessageGroups.back();
}

// Turns a caller's group into the core's own entry by comparing addresses. A group object from
// elsewhere is refused even when its name matches one of the host's.
std::shared_ptr<IOTAMessageGroup> THostMessageServices::Known(THostCore& Core, const std::shared_ptr<IOTAMessageGroup>& Group,
                                                              const char* Entry) {
  for (const auto& Own : Core.MessageGroups)
    if (Own.get() == Group.get()) return Own;
  Core.Fail(QStringLiteral("%1 with a group the host does not know").arg(QLatin1String(Entry)));
  return nullptr;
}

std::int32_t THostMessageServices::AddToolMessage(const QString& FileName, const QString& Text, const QString& Prefix,
                                                  std::int32_t Line, std::int32_t Column, std::int32_t Parent,
                                                  const std::shared_ptr<IOTAMessageGroup>& Group) {
  const auto Core = FRoot.Enter("AddToolMessage");
  if (!Core) return 0;
  // Parent is the number of an earlier message, counted from 1, or 0 for none. With one message
  // stored, 0 and 1 pass and 2 is recorded as unknown.
  if (Parent < 0 || Parent > static_cast<std::int32_t>(Core->Messages.size())) {
    Core->Fail(QStringLiteral("AddToolMessage below the unknown message %1").arg(Parent));
    return 0;
  }
  std::shared_ptr<IOTAMessageGroup> Target;
  // A given group must be known. Without one the first group is taken, and when there are no
  // groups yet a "Build" group is made, so a message always belongs to a named group.
  if (Group) Target = Known(*Core, Group, "AddToolMessage");
  else if (!Core->MessageGroups.empty()) Target = Core->MessageGroups.front();
  else Target = AddMessageGroup(QStringLiteral("Build"));
  if (!Target) return 0;
  // Only the group's name is stored with the message, not the group.
  Core->Messages.push_back({UnsharedCopy(FileName), UnsharedCopy(Text), UnsharedCopy(Prefix), Line, Column, Parent, Target->Name()});
  Core->Count(QStringLiteral("messages"));
  // The size after the push is the new message's number: the first message gives 1. That leaves 0
  // free to mean refusal.
  return static_cast<std::int32_t>(Core->Messages.size());
}

void THostMessageServices::ShowMessageView(const std::shared_ptr<IOTAMessageGroup>& Group) {
  const auto Core = FRoot.Enter("ShowMessageView");
  if (!Core) return;
  if (!Group) {
    // A call without a group leaves an empty entry, so that it still shows in the list; a group
    // that is not known adds nothing.
    Core->ShownGroups << QString();
    return;
  }
  if (const auto Own = Known(*Core, Group, "ShowMessageView")) Core->ShownGroups << Own->Name();
}


void* THostActionServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAActionServices::IID) ? static_cast<IOTAActionServices*>(this) : FRoot.QueryInterface(Id);
}

bool THostActionServices::OpenFile(const QString& FileName) {
  const auto Core = FRoot.Enter("OpenFile");
  if (!Core) return false;
  // A file that is already open is only activated. It is not read again, so its buffer keeps
  // unsaved text; reading anew is left to ReloadFile.
  if (const auto Module = Core->ModuleOf(FileName)) {
    ActivateModule(*Core, Module);
    return true;
  }
  std::string Bytes;
  TFileEncoding Encoding = TFileEncoding::Utf8;
  // Missing files and directories end here before a module is made, so a failed open leaves the
  // module list as it was.
  if (!QFileInfo(FileName).isFile() || !ReadFileText(FileName, Bytes, Encoding)) return false;
  const auto Module = OpenModule(Core, FileName, Bytes, QFileInfo(FileName).lastModified());
  // The encoding found while reading is kept with the buffer, since the module was opened with the
  // bytes alone.
  Module->Buffer()->SetEncoding(Encoding);
  // The IDE loads the unit's form with it: here the text form file beside it, when there is one.
  if (const QString FormFile = FormFileBeside(FileName); !FormFile.isEmpty())
    if (auto Model = ReadFormFile(FormFile)) Module->FormEditor = std::make_shared<THostFormEditor>(Core, FormFile, std::move(*Model));
  // The form does not decide the answer: when there is none beside the unit, or it cannot be read,
  // the module merely goes without a form editor.
  return true;
}

bool THostActionServices::ReloadFile(const QString& FileName) {
  const auto Core = FRoot.Enter("ReloadFile");
  if (!Core) return false;
  const auto Module = Core->ModuleOf(FileName);
  std::string Bytes;
  TFileEncoding Encoding = TFileEncoding::Utf8;
  // Reads the name the buffer holds, not the one passed in. The module is tested first because its
  // buffer is used in the same condition, and a failed read returns before the buffer is touched.
  if (!Module || !ReadFileText(Module->Buffer()->Name(), Bytes, Encoding)) return false;
  Module->Buffer()->SetEncoding(Encoding);
  // Only the text, its encoding and the file time are renewed here; this method does not read the
  // form file again.
  Module->Buffer()->Reload(*Core, std::move(Bytes), QFileInfo(Module->Buffer()->Name()).lastModified());
  return true;
}
}  // namespace kyx::ota::host
