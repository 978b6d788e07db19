/*
 * Keeps the list of open modules ordered by use, with the top one last, and tells notifiers when
 * files open, projects change or views activate. Opening, activating and closing all edit the
 * shared lists first and notify afterwards, so a callback that looks at the core sees the new
 * state. Undo groups are numbered here too, and a callback queued on the event loop ends them.
 */
#include "Platform/ToolsAPI/Host/HostCore.h"

#include "Platform/ToolsAPI/Host/HostModule.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kyx::ota::host {

std::uint64_t THostCore::OpenUndoGroup(const std::weak_ptr<THostCore>& Self) {
  // Without an event loop to end a group none opens: each writer change stays a step of its own.
  QCoreApplication* App = QCoreApplication::instance();
  if (!App) return 0;
  if (!UndoGroupOpen) {
    UndoGroupOpen = true;
    // The number is captured so that a late callback cannot end a newer group. If group 1 is ended
    // early, UndoGroup is 2 when its callback runs, the comparison fails and group 2 stays open.
    const std::uint64_t Group = UndoGroup;
    QMetaObject::invokeMethod(
        App,
        [Self, Group] {
          if (const auto Core = Self.lock(); Core && Core->UndoGroup == Group) Core->EndUndoGroup();
        },
        Qt::QueuedConnection);
  }
  return UndoGroup;
}

void THostCore::FileNotification(TOTAFileNotification Code, const QString& FileName) {
  Journal << QStringLiteral("IDE FileNotification %1 %2").arg(FileNotificationName(Code), QFileInfo(FileName).fileName());
  IDENotifiers.Each(*this, QStringLiteral("FileNotification"), [&](IOTAIDENotifier& N) {
    // Each notifier gets a fresh Cancel, and its answer is not read.
    bool Cancel = false;
    N.FileNotification(Code, FileName, Cancel);
  });
}

std::shared_ptr<THostModule> HostModuleOf(THostCore& Core, const void* Object) {
  // Object is only compared by address, never dereferenced, so it must point to the module or
  // buffer object itself.
  for (const auto& Open : Core.Modules)
    if (Open.get() == Object || Open->Buffer().get() == Object) return Open;
  return nullptr;
}

std::shared_ptr<THostBuffer> HostBufferOf(THostCore& Core, const void* Object) {
  const auto Module = HostModuleOf(Core, Object);
  return Module ? Module->Buffer() : nullptr;
}

// Closes Module: the closing notifications, then the most recent other buffer becomes top.
void CloseModule(THostCore& Core, const std::shared_ptr<THostModule>& Module) {
  Module->CloseNow(Core);
  // Removed before the lookup below, so back() cannot be the closed module.
  std::erase(Core.Modules, Module);
  // A closed project is no longer active: the most recently opened other one is.
  if (std::erase(Core.Projects, Module) > 0 && Core.ActiveProject.lock() == Module) {
    // Cleared first, so that no project stays active when the last one closes. With A, B and C
    // open and C active, closing C activates B, while closing A leaves C active.
    Core.ActiveProject.reset();
    if (!Core.Projects.empty()) ActivateProject(Core, Core.Projects.back());
  }
  if (!Core.Modules.empty()) {
    const auto& Top = Core.Modules.back()->Buffer();
    Top->Notify(Core, QStringLiteral("Editor ViewActivated"), [&](IOTAEditorNotifier& N) { N.ViewActivated(Top->View()); });
  }
  Core.ViewChanged();
}

std::shared_ptr<THostModule> OpenModule(const std::shared_ptr<THostCore>& Core, const QString& BufferName, const std::string& Bytes,
                                        const QDateTime& Date, std::unique_ptr<TProjectData> Project) {
  auto Buffer = std::make_shared<THostBuffer>(Core, BufferName, Bytes);
  Buffer->SetDate(Date);
  const bool IsProject = Project != nullptr;
  auto Module = std::make_shared<THostModule>(Core, Buffer, std::move(Project));
  // The module needs the buffer at construction, so the link back can only be set now.
  Buffer->SetModule(Module);
  Core->Modules.push_back(Module);
  if (IsProject) {
    Core->Projects.push_back(Module);
    // Set directly, not through ActivateProject, so that ofnFileOpened goes out before
    // ofnActiveProjectChanged.
    Core->ActiveProject = Module;
  }
  Core->FileNotification(ofnFileOpened, Module->Name());
  // A project opened is the active one, as the IDE tells its notifiers.
  if (IsProject) Core->FileNotification(ofnActiveProjectChanged, Module->Name());
  const std::shared_ptr<IOTAEditView> View = Buffer->View();
  Buffer->Notify(*Core, QStringLiteral("Editor ViewNotification opInsert"), [&](IOTAEditorNotifier& N) { N.ViewNotification(View, opInsert); });
  Buffer->Notify(*Core, QStringLiteral("Editor ViewActivated"), [&](IOTAEditorNotifier& N) { N.ViewActivated(View); });
  Core->ViewChanged();
  return Module;
}

void ActivateModule(THostCore& Core, const std::shared_ptr<THostModule>& Module) {
  // Moves the module to the end: activating A in A, B, C gives B, C, A.
  std::erase(Core.Modules, Module);
  Core.Modules.push_back(Module);
  const auto& Host = Module->Buffer();
  Host->Notify(Core, QStringLiteral("Editor ViewActivated"), [&](IOTAEditorNotifier& N) { N.ViewActivated(Host->View()); });
  Core.ViewChanged();
}

void ActivateProject(THostCore& Core, const std::shared_ptr<THostModule>& Project) {
  if (Core.ActiveProject.lock() == Project) return;
  Core.ActiveProject = Project;
  Core.FileNotification(ofnActiveProjectChanged, Project->Name());
}

std::shared_ptr<THostModule> THostCore::ModuleOf(const QString& FileName) const {
  // The first match in list order wins, by module name or buffer name.
  for (const auto& Module : Modules)
    if (Module->Name().compare(FileName, Qt::CaseInsensitive) == 0 ||
        Module->Buffer()->Name().compare(FileName, Qt::CaseInsensitive) == 0)
      return Module;
  return nullptr;
}
}  // namespace kyx::ota::host
