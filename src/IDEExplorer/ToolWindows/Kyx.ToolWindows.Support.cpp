/*
 * Adapts the IDE's desktop file to the ini file interface and carries IDE and project
 * notifications to the tool windows. What gets registered with the IDE or a project is a small
 * forwarder, which is detached before its registration is removed, so a late call ends there. A
 * project's change runs from TModuleForwarder to its TProjectNotifier, whose InternalModified
 * tells the parent; TActiveProjectTracker is such a parent and runs its update callback. The two
 * functions at the end merge an action list into a menu or tool bar.
 */
#include "IDEExplorer/ToolWindows/Kyx.ToolWindows.Support.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "ToolsApi/OTAUtils.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <utility>

namespace kyx {

// === TDesktopIniFile ========================================================================

TDesktopIniFile::TDesktopIniFile(ota::IKyxDesktopFile& Desktop) : TCustomIniFile(QString()), FDesktop(Desktop) {}

QString TDesktopIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) {
  return FDesktop.ReadString(Section, Ident, Default);
}

void TDesktopIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  FDesktop.WriteString(Section, Ident, Value);
}

// The list is cleared rather than left alone, so entries from an earlier read cannot pass for keys
// of this section.
void TDesktopIniFile::ReadSection(const QString&, TStrings& Strings) { Strings.Clear(); }

void TDesktopIniFile::ReadSections(TStrings& Strings) { Strings.Clear(); }

void TDesktopIniFile::ReadSectionValues(const QString&, TStrings& Strings) { Strings.Clear(); }

// === TIDENotifierLink =======================================================================

class TIDENotifierLink::TForwarder : public ota::IOTAIDENotifier {
public:
  TForwarder(TFileNotificationEvent OnFile, TAfterCompileEvent OnAfterCompile)
      : FOnFile(std::move(OnFile)), FOnAfterCompile(std::move(OnAfterCompile)) {}
  // The cast fixes which base the untyped pointer refers to: all three ids are answered with the
  // IOTAIDENotifier part of the object.
  void* QueryInterface(const char* Id) override {
    if (ota::SameInterfaceId(Id, ota::IOTAIDENotifier::IID) || ota::SameInterfaceId(Id, ota::IOTANotifier::IID) ||
        ota::SameInterfaceId(Id, ota::IInterface::IID))
      return static_cast<ota::IOTAIDENotifier*>(this);
    return nullptr;
  }
  // Cancel is left as it came, so a window can watch file operations but not stop them.
  void FileNotification(ota::TOTAFileNotification Code, const QString& FileName, bool& /*Cancel*/) override {
    if (FOnFile) FOnFile(Code, FileName);
  }
  void AfterCompile(bool Succeeded) override {
    if (FOnAfterCompile) FOnAfterCompile(Succeeded);
  }
  // Dropping the callbacks also frees whatever they captured, even while the services still hold
  // the forwarder.
  void Detach() {
    FOnFile = nullptr;
    FOnAfterCompile = nullptr;
  }

private:
  TFileNotificationEvent FOnFile;
  TAfterCompileEvent FOnAfterCompile;
};

TIDENotifierLink::~TIDENotifierLink() { Unregister(); }

// No member changes until AddNotifier has succeeded, so after missing services or a negative index
// the link is still unregistered and a later call can try again. While registered, a second call
// is ignored along with its new callbacks.
void TIDENotifierLink::Register(TFileNotificationEvent OnFile, TAfterCompileEvent OnAfterCompile) {
  if (FNotifierID != 0) return;
  const auto Services = IDEService<ota::IOTAServices>();
  if (!Services) return;
  auto Forwarder = std::make_shared<TForwarder>(std::move(OnFile), std::move(OnAfterCompile));
  const std::int32_t Index = Services->AddNotifier(Forwarder);
  if (Index < 0) return;
  // Index 0 is a valid registration, but 0 here means none, hence the shift: index 0 is kept as 1,
  // and Unregister passes 1 - 1 = 0 back.
  FNotifierID = Index + 1;
  FForwarder = std::move(Forwarder);
  FServices = Services;
}

void TIDENotifierLink::Unregister() {
  // Silenced first, so a notification sent during or after the removal finds empty callbacks.
  if (FForwarder) FForwarder->Detach();
  if (FNotifierID > 0) {
    // The link holds the services weakly; when they are gone there is nothing to remove from, and
    // only the link's own state is reset.
    if (const auto Services = FServices.lock()) Services->RemoveNotifier(FNotifierID - 1);
    FNotifierID = 0;
  }
  FForwarder.reset();
  FServices.reset();
}

// === TProjectNotifier =======================================================================

class TProjectNotifier::TModuleForwarder : public ota::IOTAModuleNotifier {
public:
  explicit TModuleForwarder(TProjectNotifier* Owner) : FOwner(Owner) {}
  void* QueryInterface(const char* Id) override {
    if (ota::SameInterfaceId(Id, ota::IOTAModuleNotifier::IID) || ota::SameInterfaceId(Id, ota::IOTANotifier::IID) ||
        ota::SameInterfaceId(Id, ota::IInterface::IID))
      return static_cast<ota::IOTAModuleNotifier*>(this);
    return nullptr;
  }
  void Modified() override {
    if (FOwner != nullptr) FOwner->Modified();
  }
  void Destroyed() override {
    if (FOwner != nullptr) FOwner->Destroyed();
  }
  // Renames are of no interest.
  void ModuleRenamed(const QString&) override {}
  // The owner is a plain pointer, so this must run before the owner is freed; DoUnregister sees to
  // it.
  void Detach() { FOwner = nullptr; }

private:
  TProjectNotifier* FOwner;
};

TProjectNotifier::TProjectNotifier(IProjectNotifierParent* AParent, std::shared_ptr<ota::IOTAProject> ATarget)
    : FParent(AParent), FTarget(std::move(ATarget)) {}

TProjectNotifier::~TProjectNotifier() {
  // The base destructor reaches only its own DoUnregister.
  Unregister();
  // The parent link is emptied before the call, so the notifier is already unregistered and
  // parentless when the parent hears of it. A parent that took itself off with SetParent(nullptr)
  // is not called.
  if (IProjectNotifierParent* Parent = std::exchange(FParent, nullptr)) Parent->NotifierDestroyed(this);
}

// With a target, the result is the index the project gave, not the base's. DoUnregister needs
// exactly that index as its ID to remove the forwarder from the project.
std::int32_t TProjectNotifier::DoRegister() {
  const std::int32_t Result = TCommonNotifier::DoRegister();
  if (!FTarget) return Result;
  FForwarder = std::make_shared<TModuleForwarder>(this);
  return FTarget->AddNotifier(FForwarder);
}

void TProjectNotifier::DoUnregister(std::int32_t ID) {
  if (FForwarder) FForwarder->Detach();
  // A negative ID means the project holds no registration of ours; without a target the ID is the
  // base's own and concerns no project.
  if (FTarget && ID >= 0) FTarget->RemoveNotifier(ID);
  FForwarder.reset();
  TCommonNotifier::DoUnregister(ID);
}

void TProjectNotifier::InternalModified() {
  if (FParent != nullptr) FParent->ProjectModified(this);
  TCommonNotifier::InternalModified();
}

// === TActiveProjectTracker ==================================================================

TActiveProjectTracker::TActiveProjectTracker(std::function<void()> OnUpdate) : FOnUpdate(std::move(OnUpdate)) {}

TActiveProjectTracker::~TActiveProjectTracker() { ReleaseNotifier(); }

// The old notifier is moved aside, so the new one is in place before the old is released. Clearing
// the old one's parent first keeps its destruction from calling back into the tracker. OnUpdate
// runs last and therefore sees the new notifier through ProjectNotifier().
void TActiveProjectTracker::NotifyProjectChanged() {
  std::shared_ptr<TProjectNotifier> Previous = std::move(FProjectNotifier);
  FProjectNotifier = TCommonNotifier::Create<TProjectNotifier>(this, ToolsAPIUtils().GetActiveProject());
  if (Previous) {
    Previous->SetParent(nullptr);
    TCommonNotifier::Release(Previous.get());
  }
  if (FOnUpdate) FOnUpdate();
}

void TActiveProjectTracker::ReleaseNotifier() {
  // The local pointer keeps the notifier alive through Release, while the member is already null;
  // a second call, such as the destructor's after an explicit release, returns at once.
  const std::shared_ptr<TProjectNotifier> Notifier = std::move(FProjectNotifier);
  if (!Notifier) return;
  Notifier->SetParent(nullptr);
  TCommonNotifier::Release(Notifier.get());
}

void TActiveProjectTracker::ProjectModified(TProjectNotifier* Notifier) {
  // A notifier that is no longer the current one is ignored, so a replaced project cannot trigger
  // an update.
  if (Notifier == FProjectNotifier.get() && FOnUpdate) FOnUpdate();
}

void TActiveProjectTracker::NotifierDestroyed(TProjectNotifier* Notifier) {
  if (Notifier == FProjectNotifier.get()) FProjectNotifier.reset();
}

// === action lists ===========================================================================

namespace {

// Null, or an object that is not a TActionList, gives an empty list, because qobject_cast answers
// null for both.
QList<QAction*> ActionsOf(QObject* ActionList) {
  QList<QAction*> Result;
  if (auto* List = qobject_cast<TActionList*>(ActionList)) {
    for (int I = 0; I < List->ActionCount(); ++I) Result << List->Actions(I);
  }
  return Result;
}

}  // namespace

void AddActionListToMenu(QObject* ActionList, QMenu* Menu) {
  if (Menu == nullptr) return;
  // Calling this again with the same list adds nothing. With A, B, C in the list and B already in
  // the menu, the menu ends up as B, A, C. The menu does not take ownership of the actions.
  for (QAction* Action : ActionsOf(ActionList))
    if (!Menu->actions().contains(Action)) Menu->addAction(Action);
}

void AddActionListToToolBar(QObject* ActionList, QToolBar* ToolBar) {
  if (ToolBar == nullptr) return;
  for (QAction* Action : ActionsOf(ActionList))
    if (!ToolBar->actions().contains(Action)) ToolBar->addAction(Action);
}

}  // namespace kyx
