// What the add-in's tool windows share besides the framework: the IDE's desktop file seen as an
// ini file for the frames, an IDE notifier that lives as long as its window, the notifier of
// the active project that a window replaces at every change, and the IDE's filling of a dock
// form's pop-up menu and tool bar from the window's action lists.
#pragma once

#include "Platform/Rtl/IniFiles.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Platform/ToolsAPI/ToolsAPI.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QObject;
class QToolBar;

namespace kyx {

class TStrings;

// The IDE's desktop file as an ini file: strings, integers and booleans go through to it;
// what the desktop file cannot list (sections, keys) answers empty.
class TDesktopIniFile : public TCustomIniFile {
public:
  explicit TDesktopIniFile(ota::IKyxDesktopFile& Desktop);
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
  void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
  void ReadSection(const QString& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  void ReadSectionValues(const QString& Section, TStrings& Strings) override;
  void EraseSection(const QString&) override {}
  void DeleteKey(const QString&, const QString&) override {}
  void UpdateFile() override {}

private:
  ota::IKyxDesktopFile& FDesktop;
};

// A window's IDE notifier: registered with the IDE services at Register (once), removed at
// Unregister or destruction. The IDE holds a small forwarder, which falls silent once the link
// is gone, so a late notification never reaches a freed window.
class TIDENotifierLink {
public:
  using TFileNotificationEvent = std::function<void(ota::TOTAFileNotification Code, const QString& FileName)>;
  using TAfterCompileEvent = std::function<void(bool Succeeded)>;

  TIDENotifierLink() = default;
  TIDENotifierLink(const TIDENotifierLink&) = delete;
  TIDENotifierLink& operator=(const TIDENotifierLink&) = delete;
  ~TIDENotifierLink();

  // Registers when not registered yet; nothing without the IDE services.
  void Register(TFileNotificationEvent OnFile, TAfterCompileEvent OnAfterCompile = nullptr);
  void Unregister();
  // The registration index plus one; 0 when not registered.
  std::int32_t NotifierID() const { return FNotifierID; }

private:
  class TForwarder;
  std::int32_t FNotifierID = 0;
  std::shared_ptr<TForwarder> FForwarder;
  std::weak_ptr<ota::IOTAServices> FServices;
};

class TProjectNotifier;

// What a project notifier tells its window.
class IProjectNotifierParent {
public:
  virtual ~IProjectNotifierParent() = default;
  // The watched project was modified.
  virtual void ProjectModified(TProjectNotifier* Notifier) = 0;
  // The notifier is being destroyed.
  virtual void NotifierDestroyed(TProjectNotifier* Notifier) = 0;
};

// Watches one project (the target; none allowed) for its window: registered with the project
// at creation, it tells the parent of every modification and of its own destruction. The
// project holds a small module notifier that forwards to it while it is registered.
class TProjectNotifier : public TCommonNotifier {
public:
  TProjectNotifier(IProjectNotifierParent* AParent, std::shared_ptr<ota::IOTAProject> ATarget);
  ~TProjectNotifier() override;

  IProjectNotifierParent* Parent() const { return FParent; }
  void SetParent(IProjectNotifierParent* Value) { FParent = Value; }
  const std::shared_ptr<ota::IOTAProject>& Target() const { return FTarget; }

protected:
  std::int32_t DoRegister() override;
  void DoUnregister(std::int32_t ID) override;
  void InternalModified() override;

private:
  class TModuleForwarder;
  IProjectNotifierParent* FParent;
  std::shared_ptr<ota::IOTAProject> FTarget;
  std::shared_ptr<TModuleForwarder> FForwarder;
};

// The project notifier of a window that depends on the active project: replaced at every
// change of the active project, told of modifications, and released with the window. The
// window is the parent; OnUpdate runs after a change and after a modification of the project
// watched now.
class TActiveProjectTracker : public IProjectNotifierParent {
public:
  explicit TActiveProjectTracker(std::function<void()> OnUpdate);
  ~TActiveProjectTracker() override;
  TActiveProjectTracker(const TActiveProjectTracker&) = delete;
  TActiveProjectTracker& operator=(const TActiveProjectTracker&) = delete;

  // A new notifier for the active project (possibly none) replaces the current one, which is
  // released; then OnUpdate.
  void NotifyProjectChanged();
  // Releases the current notifier and clears its parent link: the project may go on being
  // modified, nothing of the window is called any more.
  void ReleaseNotifier();
  TProjectNotifier* ProjectNotifier() const { return FProjectNotifier.get(); }

  void ProjectModified(TProjectNotifier* Notifier) override;
  void NotifierDestroyed(TProjectNotifier* Notifier) override;

private:
  std::function<void()> FOnUpdate;
  std::shared_ptr<TProjectNotifier> FProjectNotifier;
};

// What the IDE does with a window's action list: the actions that are not in the pop-up menu /
// tool bar yet are added to it, in the list's order. A null list adds nothing.
void AddActionListToMenu(QObject* ActionList, QMenu* Menu);
void AddActionListToToolBar(QObject* ActionList, QToolBar* ToolBar);

}  // namespace kyx
