// The stand-in IDE's services root and its services.
#pragma once

#include "Platform/ToolsAPI/Host/HostCore.h"
#include "Platform/ToolsAPI/Host/HostUi.h"

namespace kyx::ota::host {

// The services: one object of the root each.
class TServicesRoot;
// Declaring the name is enough here, since the storage service mentions nodes only through shared
// pointers in a vector it points to.
class THostStorageNode;

// One object serves both interfaces, so GetEnvironmentOptions hands out this same object under its
// other base.
class THostServices final : public IOTAServices, public IOTAEnvironmentOptions {
 public:
  explicit THostServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::int32_t AddNotifier(const std::shared_ptr<IOTAIDENotifier>& Notifier) override;
  void RemoveNotifier(std::int32_t Index) override;
  QString ExpandRootMacro(const QString& Value) override;
  std::shared_ptr<IOTAEnvironmentOptions> GetEnvironmentOptions() override;
  QVariant GetOptionValue(const QString& Name) override;

 private:
  // A plain reference is enough because the root owns this object as a member and so outlives it.
  // A shared pointer back to the root would form a cycle that keeps both alive forever.
  TServicesRoot& FRoot;
};

// Gives access to the open modules by file name, by index or as the current one. An index is only
// a place in the core's list and may mean another module once that list changes.
class THostModuleServices final : public IOTAModuleServices {
 public:
  explicit THostModuleServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::shared_ptr<IOTAModule> CurrentModule() override;
  std::shared_ptr<IOTAModule> FindModule(const QString& FileName) override;
  std::int32_t ModuleCount() override;
  std::shared_ptr<IOTAModule> Modules(std::int32_t Index) override;
  std::shared_ptr<IOTAProjectGroup> MainProjectGroup() override;

 private:
  TServicesRoot& FRoot;
};

// Serves as both the editor services and the buffer iterator; the iterator can be switched off
// while the editor services stay on.
class THostEditorServices final : public IOTAEditorServices, public IOTAEditBufferIterator {
 public:
  explicit THostEditorServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::shared_ptr<IOTAEditBuffer> TopBuffer() override;
  std::shared_ptr<IOTAEditView> TopView() override;
  std::shared_ptr<IOTAEditBufferIterator> GetEditBufferIterator() override;
  std::int32_t Count() override;
  std::shared_ptr<IOTAEditBuffer> EditBuffers(std::int32_t Index) override;

 private:
  TServicesRoot& FRoot;
};

// A message group: its name.
class THostMessageGroup final : public IOTAMessageGroup {
 public:
  explicit THostMessageGroup(QString Name) : FName(std::move(Name)) {}
  void* QueryInterface(const char* Id) override {
    // A group holds no reference to the root, so other services cannot be reached from it.
    return SameInterfaceId(Id, IOTAMessageGroup::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IOTAMessageGroup*>(this) : nullptr;
  }
  QString Name() override { return FName; }

 private:
  QString FName;
};

// Groups and messages live in the core, so group pointers stay usable in later calls for as long
// as the core lists them.
class THostMessageServices final : public IOTAMessageServices {
 public:
  explicit THostMessageServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::int32_t GroupCount() override;
  std::shared_ptr<IOTAMessageGroup> GetGroup(std::int32_t Index) override;
  std::shared_ptr<IOTAMessageGroup> GetGroup(const QString& Name) override;
  std::shared_ptr<IOTAMessageGroup> AddMessageGroup(const QString& Name) override;
  std::int32_t AddToolMessage(const QString& FileName, const QString& Text, const QString& Prefix, std::int32_t Line,
                              std::int32_t Column, std::int32_t Parent, const std::shared_ptr<IOTAMessageGroup>& Group) override;
  void ShowMessageView(const std::shared_ptr<IOTAMessageGroup>& Group) override;

 private:
  // The host's group behind Group, or null (recorded).
  std::shared_ptr<IOTAMessageGroup> Known(THostCore& Core, const std::shared_ptr<IOTAMessageGroup>& Group, const char* Entry);

  TServicesRoot& FRoot;
};

// Both methods report failure by false alone: a file that cannot be read is an ordinary outcome
// and is not recorded as misuse here.
class THostActionServices final : public IOTAActionServices {
 public:
  explicit THostActionServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  bool OpenFile(const QString& FileName) override;
  bool ReloadFile(const QString& FileName) override;

 private:
  TServicesRoot& FRoot;
};

// The index that AddWizard answers is what RemoveWizard takes; -1 means that nothing was
// registered.
class THostWizardServices final : public IOTAWizardServices {
 public:
  explicit THostWizardServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::int32_t AddWizard(const std::shared_ptr<IOTAWizard>& Wizard) override;
  void RemoveWizard(std::int32_t Index) override;

 private:
  TServicesRoot& FRoot;
};

// The project group: the open projects (not a service of the root).
class THostProjectGroup final : public IOTAProjectGroup {
 public:
  // Made only as a member of the root, which hands it out through MainProjectGroup and not through
  // QueryInterface.
  explicit THostProjectGroup(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::int32_t ProjectCount() override;
  std::shared_ptr<IOTAProject> Projects(std::int32_t Index) override;
  std::shared_ptr<IOTAProject> ActiveProject() override;
  void SetActiveProject(const std::shared_ptr<IOTAProject>& Project) override;

 private:
  TServicesRoot& FRoot;
};

// Each project has two separate sets of sections, chosen by LocalProjectFile, so the same name can
// exist once in each.
class THostProjectFileStorage final : public IOTAProjectFileStorage {
 public:
  explicit THostProjectFileStorage(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::shared_ptr<IOTAStorageNode> GetProjectStorageNode(const std::shared_ptr<IOTAProject>& Project, const QString& NodeName,
                                                         bool LocalProjectFile) override;
  std::shared_ptr<IOTAStorageNode> AddNewSection(const std::shared_ptr<IOTAProject>& Project, const QString& SectionName,
                                                 bool LocalProjectFile) override;

 private:
  // The sections of Project's file (or local file); null (recorded) for a project the host does
  // not hold open.
  std::vector<std::shared_ptr<THostStorageNode>>* Sections(const char* Entry, const std::shared_ptr<IOTAProject>& Project,
                                                           bool Local, std::shared_ptr<THostCore>& Core);

  TServicesRoot& FRoot;
};

// The services root: answers each service that is switched on.
class THostPropertyEditorServices final : public IKyxPropertyEditorServices {
 public:
  // The mappers are held by the core, so registering one shares its ownership until it is
  // unregistered or the core lets go of it.
  explicit THostPropertyEditorServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::int32_t RegisterPropertyMapper(const std::shared_ptr<IKyxPropertyMapper>& Mapper) override;
  void UnregisterPropertyMapper(std::int32_t Index) override;

 private:
  TServicesRoot& FRoot;
};

// Owns the services by value, which is why it is defined after their classes. It must itself be
// held by a shared_ptr before Share is called, because shared_from_this throws on an object that
// has no such owner.
class TServicesRoot final : public IInterface, public std::enable_shared_from_this<TServicesRoot> {
 public:
  explicit TServicesRoot(const std::shared_ptr<THostCore>& Core) : FCore(Core) {}

  void* QueryInterface(const char* Id) override {
    const auto Core = Enter("QueryInterface");
    if (!Core) return nullptr;
    // Comes before the switch test, so the root can always be asked for its base interface while
    // Enter lets calls through.
    if (SameInterfaceId(Id, IInterface::IID)) return static_cast<IInterface*>(this);
    // Null is turned away before Enabled sees it. Every id below this line has passed its switch,
    // so a service that is off looks the same as one that does not exist.
    if (Id == nullptr || !Core->Enabled(Id)) return nullptr;
    // Each branch casts to the exact interface asked for, because the caller turns the void*
    // straight back into that type.
    if (SameInterfaceId(Id, IOTAServices::IID)) return static_cast<IOTAServices*>(&FServices);
    if (SameInterfaceId(Id, IOTAModuleServices::IID)) return static_cast<IOTAModuleServices*>(&FModuleServices);
    if (SameInterfaceId(Id, IOTAEditorServices::IID)) return static_cast<IOTAEditorServices*>(&FEditorServices);
    if (SameInterfaceId(Id, IOTAMessageServices::IID)) return static_cast<IOTAMessageServices*>(&FMessageServices);
    if (SameInterfaceId(Id, IOTAActionServices::IID)) return static_cast<IOTAActionServices*>(&FActionServices);
    if (SameInterfaceId(Id, IOTAWizardServices::IID)) return static_cast<IOTAWizardServices*>(&FWizardServices);
    if (SameInterfaceId(Id, IOTAProjectFileStorage::IID)) return static_cast<IOTAProjectFileStorage*>(&FProjectFileStorage);
    if (SameInterfaceId(Id, IKyxPropertyEditorServices::IID))
      return static_cast<IKyxPropertyEditorServices*>(&FPropertyEditorServices);
    // Ids that match none of the services above go to the user interface services last.
    if (void* Found = FNTAServices.QueryUiService(Id)) return Found;
    return nullptr;
  }
  // The core when the call may go on (the host alive, the main thread).
  std::shared_ptr<THostCore> Enter(const char* Entry) {
    // The locked pointer is returned to the caller, so the core cannot disappear in the middle of
    // a service method that holds it.
    auto Core = FCore.lock();
    // The thread is tested before ShutDown is read, so a call from another thread is turned away
    // without looking at that flag.
    if (!Core || !Core->OnMainThread(Entry) || Core->ShutDown) return nullptr;
    return Core;
  }
  // A service's own object shares the root's ownership.
  template <class I>
  std::shared_ptr<I> Share(I* Service) {
    // The new pointer refers to Service but counts on the root, so holding one service keeps the
    // whole root alive. Service must therefore be part of this root; any other object could be
    // gone while the pointer still exists.
    return std::shared_ptr<I>(shared_from_this(), Service);
  }

 private:
  // Weak, so a caller that keeps a service pointer does not keep the core alive; once the core is
  // gone, Enter gives null.
  std::weak_ptr<THostCore> FCore;
  // The services receive the root while it is still being built, so their constructors may store
  // the reference but must not call through it.
  THostServices FServices{*this};
  THostModuleServices FModuleServices{*this};
  THostEditorServices FEditorServices{*this};
  THostMessageServices FMessageServices{*this};
  THostActionServices FActionServices{*this};
  THostWizardServices FWizardServices{*this};
  THostProjectFileStorage FProjectFileStorage{*this};
  THostNTAServices FNTAServices{*this};
  THostPropertyEditorServices FPropertyEditorServices{*this};

 public:
  // Public because MainProjectGroup takes its address from another class.
  THostProjectGroup FProjectGroup{*this};
};
}  // namespace kyx::ota::host
