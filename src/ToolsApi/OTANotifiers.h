// The IDE notifiers of the add-in and the hub that registers them on everything the user opens
// and turns their callbacks into plain events.
//
// Notifiers are handed to the IDE as shared pointers (the IDE holds the counted reference) and
// kept by the hub as plain references. The hub watches each buffer and module with one notifier
// at most: a second file-opened event for a watched object installs nothing, so clients get no
// doubled events. A notifier leaves the hub's lists when the IDE reports its object destroyed or
// when the hub clears them; destroying the hub unwires every notifier it drops, so a notifier the
// IDE still holds calls nothing of the freed hub.
//
// The IDE notifier holds back the opening of a ".pas" unit while its module still reports
// another file name (the form file's) and retries every 50 ms until the module reports the unit.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TOneShotTimer;

// The common part of the add-in's notifiers: the watched IDE object, the registration index,
// the serial number for the logs and the four events of IOTANotifier.
class TOTANotifier : public TObject {
public:
  ~TOTANotifier() override;

  // The IDE object watched (a buffer, a module); null once the IDE reported it destroyed.
  const std::shared_ptr<ota::IInterface>& Owner() const { return FOwner; }
  void SetOwner(std::shared_ptr<ota::IInterface> Value) { FOwner = std::move(Value); }
  // The index the IDE's AddNotifier answered; -1 until registered.
  std::int32_t Index() const { return FIndex; }
  void SetIndex(std::int32_t Value) { FIndex = Value; }
  std::uint32_t InstanceID() const { return FInstanceID; }
  // "TOTAEditorNotifier", ...
  const char* NotifierClassName() const { return FClassName; }

  TNotifyEvent OnAfterSave;
  TNotifyEvent OnBeforeSave;
  TNotifyEvent OnDestroyed;
  TNotifyEvent OnModified;

  // Clears the events.
  virtual void UnwireEvents();

  // The IDE's callbacks.
  void DoAfterSave();
  void DoBeforeSave();
  void DoModified();
  // Fires OnDestroyed, releases the owner and unwires the events.
  void DoDestroyed();

protected:
  TOTANotifier(const char* ClassName, std::shared_ptr<ota::IInterface> AOwner);

private:
  std::shared_ptr<ota::IInterface> FOwner;
  std::int32_t FIndex = -1;
  std::uint32_t FInstanceID = 0;
  const char* FClassName;
};

// A notifier of the add-in that implements the IDE's notifier interface I.
template <class I>
class TOTANotifierOf : public TOTANotifier, public I {
public:
  void* QueryInterface(const char* Id) override {
    if (ota::SameInterfaceId(Id, I::IID) || ota::SameInterfaceId(Id, ota::IOTANotifier::IID) ||
        ota::SameInterfaceId(Id, ota::IInterface::IID))
      return static_cast<I*>(this);
    return nullptr;
  }
  void AfterSave() override { DoAfterSave(); }
  void BeforeSave() override { DoBeforeSave(); }
  void Destroyed() override { DoDestroyed(); }
  void Modified() override { DoModified(); }

protected:
  using TOTANotifier::TOTANotifier;
};

class TOTAEditorNotifier : public TOTANotifierOf<ota::IOTAEditorNotifier> {
public:
  explicit TOTAEditorNotifier(const std::shared_ptr<ota::IOTAEditor>& AEditor);

  // The owner as an editor.
  std::shared_ptr<ota::IOTAEditor> Editor() const;
  void SetEditor(const std::shared_ptr<ota::IOTAEditor>& Value) { SetOwner(Value); }

  std::function<void(TObject* Sender, const std::shared_ptr<ota::IOTAEditView>& View)> OnViewActivated;
  std::function<void(TObject* Sender, const std::shared_ptr<ota::IOTAEditView>& View, ota::TOperation Operation)>
      OnViewNotification;

  void UnwireEvents() override;
  void ViewActivated(const std::shared_ptr<ota::IOTAEditView>& View) override;
  void ViewNotification(const std::shared_ptr<ota::IOTAEditView>& View, ota::TOperation Operation) override;
};

class TOTAModuleNotifier : public TOTANotifierOf<ota::IOTAModuleNotifier> {
public:
  explicit TOTAModuleNotifier(const std::shared_ptr<ota::IOTAModule>& AModule);

  std::shared_ptr<ota::IOTAModule> Module() const;
  // The module's file name: taken at creation, updated on each rename.
  QString FileName() const { return FFileName; }

  std::function<bool(const std::shared_ptr<ota::IOTAModule>& Module)> OnCheckOverwrite;
  std::function<void(const std::shared_ptr<ota::IOTAModule>& Module, const QString& OldName, const QString& NewName)>
      OnModuleRenamed;

  void UnwireEvents() override;
  // OnCheckOverwrite's answer; True without a handler.
  bool CheckOverwrite();
  void ModuleRenamed(const QString& NewName) override;

private:
  QString FFileName;
};

using TFileNotificationEvent = std::function<void(ota::TOTAFileNotification Code, const QString& FileName, bool& Cancel)>;

class TOTAIDENotifier : public TOTANotifierOf<ota::IOTAIDENotifier> {
public:
  TOTAIDENotifier();
  // Stops the retry timer.
  ~TOTAIDENotifier() override;

  TFileNotificationEvent OnFileNotification;

  // Also stops the retry timer and forgets the held-back files: nothing is passed on any more.
  void UnwireEvents() override;
  void FileNotification(ota::TOTAFileNotification Code, const QString& FileName, bool& Cancel) override;

  // The retry timer's tick: passes on the held-back openings whose module now reports the unit.
  void DFMDebugTimerTick();
  // The file names of the held-back openings, newest first.
  const QStringList& BugFixFiles() const { return FBugFixFiles; }
  // The retry timer (50 ms); it waits while enabled.
  const TOneShotTimer& DFMDebugTimer() const { return *FDFMDebugTimer; }

private:
  QStringList FBugFixFiles;
  std::unique_ptr<TOneShotTimer> FDFMDebugTimer;
};

// The hub. Made by Create: the constructor touches nothing; Init registers the IDE notifier and
// installs the notifiers of what is open.
class TOTANotifications : public TObject {
public:
  // A hub whose Init ran; when Init raises, what it registered is removed first.
  static std::unique_ptr<TOTANotifications> Create();
  TOTANotifications();
  ~TOTANotifications() override;
  void Init();

  TFileNotificationEvent OnFileNotification;
  std::function<void(const std::shared_ptr<ota::IOTAEditor>& Editor)> OnEditorDestroyed;
  std::function<void(const std::shared_ptr<ota::IOTAEditor>& Editor)> OnEditorModified;
  std::function<void(const std::shared_ptr<ota::IOTAModule>& Module)> OnModuleModified;
  std::function<void(const std::shared_ptr<ota::IOTAModule>& Module, const QString& OldName, const QString& NewName)>
      OnModuleRenamed;
  std::function<void(const std::shared_ptr<ota::IOTAModule>& Module)> OnModuleSaved;
  std::function<void(const std::shared_ptr<ota::IOTAEditView>& View)> OnViewActivated;
  std::function<void(const std::shared_ptr<ota::IOTAEditView>& View, ota::TOperation Operation)> OnViewNotification;

  // Only while no notifier is installed: an editor and a module notifier for each open buffer
  // that belongs to a module.
  void InstallInitialNotifiers();
  // A notifier on the buffer / module; nothing (null) when the hub watches it already.
  TOTAEditorNotifier* InstallEditorNotifier(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer);
  TOTAModuleNotifier* InstallModuleNotifier(const std::shared_ptr<ota::IOTAModule>& Module);
  // For a project: an editor notifier on its open ".dpr" buffer.
  void InstallBDSProjectEditorNotifier(const std::shared_ptr<ota::IOTAModule>& Module);
  // Last to first: each notifier leaves the list, forgets its object, is unwired and removed
  // from the object.
  void ClearEditorNotifiers();
  void ClearModuleNotifiers();

  TOTAIDENotifier* IDENotifier() const { return FIDENotifier; }
  const std::vector<TOTAEditorNotifier*>& EditorNotifiers() const { return FEditorNotifiers; }
  const std::vector<TOTAModuleNotifier*>& ModuleNotifiers() const { return FModuleNotifiers; }

  // The hub's handling of an IDE file event.
  void IDEFileNotification(ota::TOTAFileNotification Code, const QString& FileName, bool& Cancel);

private:
  void EditorDestroyed(TObject* Sender);
  void EditorModified(TObject* Sender);
  void ModuleDestroyed(TObject* Sender);
  void ModuleModified(TObject* Sender);
  void ModuleSaved(TObject* Sender);
  void ModuleRenamed(const std::shared_ptr<ota::IOTAModule>& Module, const QString& OldName, const QString& NewName);
  void ViewActivated(const std::shared_ptr<ota::IOTAEditView>& View);
  void ViewNotification(const std::shared_ptr<ota::IOTAEditView>& View, ota::TOperation Operation);
  void RemoveIDENotifier();

  TOTAIDENotifier* FIDENotifier = nullptr;
  std::vector<TOTAEditorNotifier*> FEditorNotifiers;
  std::vector<TOTAModuleNotifier*> FModuleNotifiers;
};

// The name of a notify code for the logs: its name in the tools interfaces, an unknown code as
// its number followed by " (no Type info)".
QString NotifyCodeName(ota::TOTAFileNotification Code);

// Start-up of the unit: the instance counter starts again at 0 (the next notifier is 1).
void OTANotifiersStartUp();

}  // namespace kyx
