// The stand-in IDE: the host of the add-in's tools interfaces, with drivers for tests and the
// inspection of what it was asked and what it delivered.
//
// The root (Services()) answers IOTAServices (IDE notifiers), IOTAModuleServices,
// IOTAEditorServices (top buffer and view, the edit-buffer iterator), IOTAMessageServices and
// IOTAActionServices; each can be switched off.
//
// Decisions of this host:
// - A buffer is exactly its UTF-8 bytes; positions follow HostPositions.h. Tab stops past the
//   listed ones repeat the last interval ("5 9": every 4 columns; a single stop n: every n - 1).
// - A writer works in original positions, forward only; its last release commits one undo step
//   and the Modified notifications, unless nothing changed. A backward move and a write to a
//   read-only buffer are refused and recorded as failures.
// - Every entry asserts the main thread (the thread that made the host): a call from another
//   thread is recorded as a failure and answered null, -1 or false.
// - A closed buffer stays alive while held; each call on it is recorded as a failure and
//   answered empty.
// - A module holds one source buffer, its only file editor.
// - Close without force asks the host's save question for a modified module (SetSaveAnswer;
//   Cancel, the default, keeps it open).
// - OpenFile of a file already open shows it and delivers no second opening; ReloadFile re-reads
//   the file, drops the undo steps and delivers Modified.
// - The journal holds one line per notification event, in delivery order, whether or not a
//   notifier listens: "<receiver> <event> <file name>", e.g. "Editor Modified U.pas".
// - What the add-in registers (notifiers) the host holds by its counted reference; a removal
//   releases at once; ShutDown() calls Destroyed on each notifier still registered, then
//   releases it.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace kyx::ota::host {

struct THostCore;
class TServicesRoot;
class THostUi;

// A message of the message view as the host keeps it.
struct TToolMessage {
  QString FileName;
  QString Text;
  QString Prefix;
  std::int32_t Line = 0;
  std::int32_t Column = 0;
  std::int32_t Parent = 0;  // the parent's reference, 0 for none
  QString Group;
};

class TToolsAPIHost {
 public:
  TToolsAPIHost();
  ~TToolsAPIHost();
  TToolsAPIHost(const TToolsAPIHost&) = delete;
  TToolsAPIHost& operator=(const TToolsAPIHost&) = delete;

  // The answer of the host's save question when a modified module closes without force.
  enum class TSaveAnswer { Cancel, Save, Discard };

  // The services root the add-in receives; null after ShutDown() or ReleaseRoot().
  std::shared_ptr<IInterface> Services() const;
  // Switches a service of the root off or on by its id (IOTAServices::IID, ...); the edit-buffer
  // iterator by IOTAEditBufferIterator::IID. All are on by default.
  void SetServiceEnabled(const char* Id, bool Enabled);

  // The user interface: main window, action and image lists, dock forms (HostUi.h).
  THostUi& Ui() const;

  // Drivers.
  // Opens a buffer on Bytes without a file; it becomes the top buffer.
  std::shared_ptr<IOTAEditBuffer> OpenBuffer(const QString& FileName, const std::string& Bytes);
  // Types Text at the top view's cursor of Buffer: one undo step.
  void TypeText(const std::shared_ptr<IOTAEditBuffer>& Buffer, const std::string& Text);
  // Closes Buffer: closing notifications, then it answers nothing.
  void CloseBuffer(const std::shared_ptr<IOTAEditBuffer>& Buffer);
  // Makes Buffer's module the top one: ViewActivated.
  void SwitchTo(const std::shared_ptr<IOTAEditBuffer>& Buffer);
  // Renames Buffer's module: ModuleRenamed(new name).
  void Rename(const std::shared_ptr<IOTAEditBuffer>& Buffer, const QString& NewName);
  void FireFileNotification(TOTAFileNotification Code, const QString& FileName);
  void SetSaveAnswer(TSaveAnswer Answer);
  // The bytes of Buffer as they are now ("" for a closed one).
  std::string BufferBytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const;
  // The editor option "tab stops" of every buffer ("9 17" by default).
  void SetTabStops(const QString& Text);
  QString TabStops() const;

  // Hooks: the next Times reads answer Count instead of the count read.
  void SetReaderCountHook(std::int32_t Count, std::int32_t Times = 1);

  // Inspection.
  QStringList Journal() const;
  void ClearJournal();
  // Recorded failures (misuse by the caller), in order.
  QStringList Failures() const;
  QStringList TakeFailures();
  // Counters per operation: "reads", "writer commits", "undo steps", "undos", "redos".
  std::int32_t Counter(const QString& Name) const;
  // The tool messages in the order added (a message's reference is its index + 1), and the
  // groups ShowMessageView was asked to show ("" for none given).
  std::vector<TToolMessage> Messages() const;
  QStringList ShownMessageGroups() const;
  // What the add-in left registered in the host, one line each.
  QStringList Leftovers() const;
  // The first of two steps of a closing IDE that ends the root before the registered objects:
  // the root is released, the notifiers stay until ShutDown().
  void ReleaseRoot();
  // Ends the host as a closing IDE does: the root released, Destroyed to each notifier still
  // registered, then release. Idempotent.
  void ShutDown();

 private:
  std::shared_ptr<THostCore> FCore;
  std::shared_ptr<TServicesRoot> FRoot;
};

}  // namespace kyx::ota::host
