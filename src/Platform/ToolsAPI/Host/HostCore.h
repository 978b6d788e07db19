// The stand-in IDE's shared state: what every host object reaches (failures, journal, counters,
// the open modules, the registered notifiers), and the list of registered notifiers.
#pragma once

#include "Platform/ToolsAPI/FormDesigner.h"
#include "Platform/ToolsAPI/Host/HostPositions.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"

#include <QDateTime>
#include <QFileInfo>
#include <QVariant>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kyx::ota::host {

class THostBuffer;
class THostModule;
class THostUi;
struct THostCore;

// The notifiers of one kind registered at one place: held by their counted reference; indexes
// from 0 stay valid after removals.
template <class TNotifier>
struct TNotifierList {
  std::vector<std::shared_ptr<TNotifier>> Items;

  std::int32_t Add(THostCore& Core, const std::shared_ptr<TNotifier>& Notifier);
  // Quiet: a removal after the place was released (nothing to do, nothing recorded).
  void Remove(THostCore& Core, std::int32_t Index, bool Quiet);
  // RemoveNotifier of a host object: checked for the main thread; quiet once the object is
  // closed (its notifiers were released then).
  void RemoveAt(const std::weak_ptr<THostCore>& Core, std::int32_t Index, bool Closed);
  // Delivers Call to each notifier; a callback may remove notifiers meanwhile.
  template <class TCall>
  void Each(THostCore& Core, const QString& What, TCall&& Call) const;
  // Destroyed to each notifier still registered, then release.
  void Release(THostCore& Core);
  QStringList Leftovers(const QString& Kind, const QString& Place) const {
    QStringList Result;
    for (std::size_t I = 0; I < Items.size(); ++I)
      if (Items[I]) Result << QStringLiteral("%1 %2 on %3").arg(Kind).arg(I).arg(Place);
    return Result;
  }
};

struct THostCore {
  std::thread::id MainThread = std::this_thread::get_id();
  mutable std::mutex FailureLock;  // failures may be recorded from any thread
  QStringList Failures;
  // The message of the last failed save ("Cannot save <file>: <reason>"), empty after a save.
  QString LastSaveError;
  QStringList Journal;
  std::map<QString, std::int32_t> Counters;
  TTabStops TabStops;
  std::int32_t HookCount = 0;
  std::int32_t HookTimes = 0;
  std::vector<std::shared_ptr<THostModule>> Modules;  // open modules, the top one last
  TNotifierList<IOTAIDENotifier> IDENotifiers;
  std::set<std::string> Disabled;  // ids of the services switched off
  std::vector<std::shared_ptr<IOTAMessageGroup>> MessageGroups;
  std::vector<TToolMessage> Messages;
  QStringList ShownGroups;
  TToolsAPIHost::TSaveAnswer SaveAnswer = TToolsAPIHost::TSaveAnswer::Cancel;
  bool ShutDown = false;
  // Wizards and what they answered when added ("<id> <name> <state>").
  TNotifierList<IOTAWizard> Wizards;
  std::vector<QString> WizardLines;
  // Open projects in the order opened, and the active one.
  std::vector<std::shared_ptr<THostModule>> Projects;
  std::weak_ptr<THostModule> ActiveProject;
  std::map<QString, QVariant> EnvironmentOptions;
  std::map<QString, QString> RootMacros;
  // Editor options of every buffer and view.
  std::int32_t BlockIndent = 2;
  bool UseTabCharacter = false;
  std::int32_t VisibleRows = 40;
  std::int32_t VisibleColumns = 80;
  // Hooks: conversions that fail on purpose; modules answering their form file's name.
  std::int32_t ConversionFailures = 0;
  std::int32_t FormNameQueries = 0;
  std::shared_ptr<THostUi> Ui;  // the user interface (HostUi.h)
  // The designer API's property mappers by index (null once unregistered).
  std::vector<std::shared_ptr<IKyxPropertyMapper>> PropertyMappers;

  // Called whenever what an edit window shows may have changed (text, cursor, block, top line,
  // the top buffer, the gutter's options); each edit control listens under its own address.
  std::map<const void*, std::function<void()>> ViewListeners;

  // The IDE's undo grouping, when on: the writer changes made while one undo group is open (the rest of
  // one command's run: until control returns to the event loop, or the next key dispatch)
  // form one undo step of their buffer. 0 is never a group.
  bool UndoGrouping = false;
  std::uint64_t UndoGroup = 1;
  bool UndoGroupOpen = false;
  // Opens the current group, to be ended when control next returns to the event loop;
  // answers the group (0, none, without an event loop).
  std::uint64_t OpenUndoGroup(const std::weak_ptr<THostCore>& Self);
  void EndUndoGroup() {
    ++UndoGroup;
    UndoGroupOpen = false;
  }

  bool Enabled(const char* Id) const { return Disabled.count(Id) == 0; }
  void ViewChanged() const {
    for (const auto& [Listener, Call] : ViewListeners) Call();
  }

  void Fail(const QString& Text) {
    const std::lock_guard<std::mutex> Guard(FailureLock);
    Failures << Text;
  }
  bool OnMainThread(const char* Entry) {
    if (std::this_thread::get_id() == MainThread) return true;
    Fail(QStringLiteral("%1 called outside the main thread").arg(QLatin1String(Entry)));
    return false;
  }
  void Count(const QString& Name) { ++Counters[Name]; }
  // Runs a callback into a notifier; what it raises is recorded, never passed on.
  void Deliver(const QString& What, const std::function<void()>& Call) {
    try {
      Call();
    } catch (...) {
      Fail(QStringLiteral("a notifier raised during %1").arg(What));
    }
  }
  // True when Index lies in a list of Size items; records the call of Entry otherwise.
  bool InRange(const char* Entry, std::int32_t Index, std::size_t Size) {
    if (Index >= 0 && static_cast<std::size_t>(Index) < Size) return true;
    Fail(QStringLiteral("%1(%2) out of range").arg(QLatin1String(Entry)).arg(Index));
    return false;
  }
  // Delivers a file notification to the IDE notifiers.
  void FileNotification(TOTAFileNotification Code, const QString& FileName);
  // The open module of FileName (compared case-insensitively), or null.
  std::shared_ptr<THostModule> ModuleOf(const QString& FileName) const;
  // True (and one use of the hook spent) when a conversion is to fail on purpose.
  bool ConversionFails() {
    if (ConversionFailures <= 0) return false;
    --ConversionFailures;
    return true;
  }
};

template <class TNotifier>
std::int32_t TNotifierList<TNotifier>::Add(THostCore& Core, const std::shared_ptr<TNotifier>& Notifier) {
  if (!Notifier) {
    Core.Fail(QStringLiteral("AddNotifier without a notifier"));
    return -1;
  }
  Core.Count(QStringLiteral("registrations"));
  Items.push_back(Notifier);
  return static_cast<std::int32_t>(Items.size()) - 1;
}

template <class TNotifier>
void TNotifierList<TNotifier>::Remove(THostCore& Core, std::int32_t Index, bool Quiet) {
  if (Index < 0 || Index >= static_cast<std::int32_t>(Items.size()) || !Items[static_cast<std::size_t>(Index)]) {
    if (!Quiet) Core.Fail(QStringLiteral("RemoveNotifier of the unknown index %1").arg(Index));
    return;
  }
  Items[static_cast<std::size_t>(Index)].reset();
}

template <class TNotifier>
void TNotifierList<TNotifier>::RemoveAt(const std::weak_ptr<THostCore>& Core, std::int32_t Index, bool Closed) {
  const auto Alive = Core.lock();
  if (Alive && Alive->OnMainThread("RemoveNotifier")) Remove(*Alive, Index, Closed);
}

template <class TNotifier>
template <class TCall>
void TNotifierList<TNotifier>::Each(THostCore& Core, const QString& What, TCall&& Call) const {
  const auto Listeners = Items;
  for (const auto& Notifier : Listeners)
    if (Notifier) Core.Deliver(What, [&] { Call(*Notifier); });
}

template <class TNotifier>
void TNotifierList<TNotifier>::Release(THostCore& Core) {
  auto Listeners = std::move(Items);
  Items.clear();
  for (const auto& Notifier : Listeners)
    if (Notifier) Core.Deliver(QStringLiteral("Destroyed"), [&] { Notifier->Destroyed(); });
}

// The file name without its folder, as the journal and failures show it.
inline QString ShortName(const QString& FileName) { return QFileInfo(FileName).fileName(); }

// The open module of Object (a module or its buffer), or null.
std::shared_ptr<THostModule> HostModuleOf(THostCore& Core, const void* Object);
// The buffer of the open module of Object, or null.
std::shared_ptr<THostBuffer> HostBufferOf(THostCore& Core, const void* Object);
// Closes Module: the closing notifications, then the most recent other buffer becomes top.
void CloseModule(THostCore& Core, const std::shared_ptr<THostModule>& Module);
struct TProjectData;
// Opens a module on a buffer of Bytes named BufferName (a project when Project is given): it
// becomes the top one; ofnFileOpened, then the editor's opInsert and ViewActivated.
std::shared_ptr<THostModule> OpenModule(const std::shared_ptr<THostCore>& Core, const QString& BufferName, const std::string& Bytes,
                                        const QDateTime& Date, std::unique_ptr<TProjectData> Project = nullptr);
// Makes Module the top one: ViewActivated.
void ActivateModule(THostCore& Core, const std::shared_ptr<THostModule>& Module);
// Makes Project the active one: ofnActiveProjectChanged when it was not.
void ActivateProject(THostCore& Core, const std::shared_ptr<THostModule>& Project);

}  // namespace kyx::ota::host
