// The stand-in IDE: the host of the add-in's tools interfaces, with drivers for tests and the
// inspection of what it was asked and what it delivered.
//
// The root (Services()) answers IOTAServices (IDE notifiers, root macros, environment options),
// IOTAModuleServices (modules, the project group), IOTAEditorServices (top buffer and view, the
// edit-buffer iterator), IOTAMessageServices, IOTAActionServices, IOTAWizardServices and
// IOTAProjectFileStorage; each can be switched off.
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
// - A module holds one source buffer, its only file editor. A project is a module whose file is
//   the ".dproj" and whose source buffer is the ".dpr"; the project group holds the open
//   projects, the last opened is active until SetActiveProject (ofnActiveProjectChanged).
// - A build configuration's value with inherited ones is its own value followed by its parents'
//   values, each non-empty one joined with ";".
// - A view's block is valid when its end lies after its start; its text holds the bytes between
//   (non-inclusive stream), the whole lines with the last line's break (line), or each line's
//   columns joined with CR LF (column). Copy, cut and paste use the program's text clipboard.
// - Bookmarks 0 to 9 and 12 exist; another id is refused and recorded. A bookmark stays on its
//   line through every change (writers, typing, block deletes, undo, redo, reload); a deleted
//   line's bookmark goes to the line that takes its place.
// - A buffer's current date is its file's modification time when opened from disk or reloaded,
//   the time of opening for a buffer without a file, and now after each change, undo or redo.
// - AddNewSection of a section that exists answers it: a project file holds a section once.
// - Close without force asks the host's save question for a modified module (SetSaveAnswer;
//   Cancel, the default, keeps it open).
// - OpenFile of a file already open shows it and delivers no second opening; ReloadFile re-reads
//   the file, drops the undo steps and delivers Modified.
// - The journal holds one line per notification event, in delivery order, whether or not a
//   notifier listens: "<receiver> <event> <file name>", e.g. "Editor Modified U.pas". IDE and
//   module lines name the module's file (a project's ".dproj"), editor lines the buffer's.
// - What the add-in registers (notifiers, wizards) the host holds by its counted reference; a removal
//   releases at once (a wizard's removal calls its Destroyed first); ShutDown() calls Destroyed
//   on each notifier and wizard still registered, then releases it.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QString>
#include <QStringList>
#include <QVariant>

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
  // Opens a project: its module file is ProjectFile (".dproj"), its source buffer the ".dpr"
  // (".dpk" for a package) on SourceBytes. It becomes the active project, as the notifiers are
  // told (ofnFileOpened, then ofnActiveProjectChanged). Its configurations are "Base" and
  // "Debug" (parent "Base", active); WithConfigurations false opens an older
  // project without any: then ActiveConfiguration answers null and only the project options
  // (SetProjectOption) answer.
  std::shared_ptr<IOTAProject> OpenProject(const QString& ProjectFile, const std::string& SourceBytes,
                                           const QString& ApplicationType = QStringLiteral("Application"),
                                           const QString& Platform = QStringLiteral("Win32"), bool WithConfigurations = true);
  // The changes below of an open project deliver its module's Modified.
  // A module the project lists.
  void AddProjectModule(const std::shared_ptr<IOTAProject>& Project, const QString& FileName);
  // A project option by its old name ("Align"); an invalid value removes it.
  void SetProjectOption(const std::shared_ptr<IOTAProject>& Project, const QString& Name, const QVariant& Value);
  // Compiles Project as the IDE would, without compiling anything: IDE BeforeCompile, then
  // AfterCompile(Succeeded), journalled. A project that is not open is refused and recorded.
  void Compile(const std::shared_ptr<IOTAProject>& Project, bool Succeeded);
  // A build configuration below Parent ("" for none); a value in a configuration; the active
  // configuration ("" for none).
  void AddConfiguration(const std::shared_ptr<IOTAProject>& Project, const QString& Name, const QString& Parent);
  void SetConfigurationValue(const std::shared_ptr<IOTAProject>& Project, const QString& Configuration, const QString& Key,
                             const QString& Value);
  void SetActiveConfiguration(const std::shared_ptr<IOTAProject>& Project, const QString& Name);
  // Environment options ("VisibleGutter" true, "GutterWidth" 30, "EditorFont" "Courier New",
  // "FontSize" 10 by default) and root macros (none by default).
  void SetEnvironmentOption(const QString& Name, const QVariant& Value);
  void SetRootMacro(const QString& Name, const QString& Value);
  // Editor options of every buffer (block indent 2, no tab characters) and the size of every
  // view (40 rows, 80 columns).
  void SetBlockIndent(std::int32_t Value);
  void SetUseTabCharacter(bool Value);
  void SetViewSize(std::int32_t Rows, std::int32_t Columns);
  // Types Text at the top view's cursor of Buffer: one undo step; refused and recorded for a
  // read-only buffer.
  void TypeText(const std::shared_ptr<IOTAEditBuffer>& Buffer, const std::string& Text);
  // Closes Buffer: closing notifications, then it answers nothing.
  void CloseBuffer(const std::shared_ptr<IOTAEditBuffer>& Buffer);
  // Makes Buffer's module the top one: ViewActivated.
  void SwitchTo(const std::shared_ptr<IOTAEditBuffer>& Buffer);
  // Buffer stays open without a view, as a unit the IDE keeps loaded without an editor tab: its
  // TopView (and the editor services' while it is the top buffer) answers null.
  void RemoveView(const std::shared_ptr<IOTAEditBuffer>& Buffer);
  // Renames Buffer's module: ModuleRenamed(new name).
  void Rename(const std::shared_ptr<IOTAEditBuffer>& Buffer, const QString& NewName);
  // Saves Buffer's module under NewName (ModuleRenamed, BeforeSave, the file, AfterSave); on
  // failure it keeps its old name. False for a buffer that is not open or a file not written.
  bool SaveAs(const std::shared_ptr<IOTAEditBuffer>& Buffer, const QString& NewName);
  void FireFileNotification(TOTAFileNotification Code, const QString& FileName);
  void SetSaveAnswer(TSaveAnswer Answer);
  // The bytes of Buffer as they are now ("" for a closed one).
  std::string BufferBytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const;
  // The editor option "tab stops" of every buffer ("9 17" by default).
  void SetTabStops(const QString& Text);
  QString TabStops() const;

  // Hooks: the next Times reads answer Count instead of the count read.
  void SetReaderCountHook(std::int32_t Count, std::int32_t Times = 1);
  // The next Times position conversions of any view (ConvertEditToChar, ConvertCharToEdit,
  // CharPosToPos) fail: false or -1.
  void SetConversionFailureHook(std::int32_t Times = 1);
  // Each module opened from now on answers its form file's name (".dfm") to its first Queries
  // FileName queries.
  void SetFormNameQuirk(std::int32_t Queries);

  // Inspection.
  QStringList Journal() const;
  void ClearJournal();
  // The IDE's undo grouping (off by default, so that each writer is one undo step): the writers
  // used until control returns to the event loop, or the next key is dispatched, are one step.
  void SetUndoGrouping(bool On);
  // Recorded failures (misuse by the caller), in order.
  QStringList Failures() const;
  QStringList TakeFailures();
  // Why the last save of a module failed ("Cannot save <file>: <reason>"); empty after a
  // save that succeeded.
  QString LastSaveError() const;
  // Counters per operation: "reads", "writer commits", "undo steps", "undos", "redos".
  std::int32_t Counter(const QString& Name) const;
  // The tool messages in the order added (a message's reference is its index + 1), and the
  // groups ShowMessageView was asked to show ("" for none given).
  std::vector<TToolMessage> Messages() const;
  QStringList ShownMessageGroups() const;
  // The registered wizards: "<index> <id> <name> <state>", read as each was added.
  QStringList Wizards() const;
  // The sections of Project's file (or its local file), one line per node: indented by two
  // spaces per level, the name, the attributes as Name="Value", the text after ": ".
  QStringList ProjectStorageDump(const std::shared_ptr<IOTAProject>& Project, bool Local = false) const;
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
