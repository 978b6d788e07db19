// The IDE's tools interfaces as the add-in sees them: interface ids and lookup, the position
// value types, notification codes, and the interfaces of the services, modules, buffers and
// views. No state lives here; the stand-in IDE (Host/) implements them.
//
// Crossing between the add-in and the IDE: each interface names its id (`IID`, compared by
// content); an object answers QueryInterface(id) with that interface inside itself or null;
// Supports<I>(p) wraps the answer in a shared_ptr that shares p's ownership. No exception
// crosses: failures answer null, -1 or false.
#pragma once

#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace kyx::ota {

// Every interface of the tools API derives from IInterface.
class IInterface {
 public:
  static constexpr const char* IID = "IInterface";
  virtual ~IInterface();
  // The address of the interface named Id inside this object, or null.
  virtual void* QueryInterface(const char* Id) = 0;
};

// True when two interface ids name the same interface.
inline bool SameInterfaceId(const char* A, const char* B) {
  return A != nullptr && B != nullptr && std::strcmp(A, B) == 0;
}

// The interface I of P (sharing P's ownership), or null when P is null or does not support it.
template <class I, class T>
std::shared_ptr<I> Supports(const std::shared_ptr<T>& P) {
  if (!P) return nullptr;
  void* Found = static_cast<IInterface*>(P.get())->QueryInterface(I::IID);
  if (Found == nullptr) return nullptr;
  return std::shared_ptr<I>(P, static_cast<I*>(Found));
}

// Positions are 32-bit. An edit position: line and column from 1; a tab advances to the next
// tab stop, every other character by its UTF-8 byte length.
struct TOTAEditPos {
  std::int32_t Col = 0;
  std::int32_t Line = 0;
  friend bool operator==(const TOTAEditPos&, const TOTAEditPos&) = default;
};

// A character position: line from 1, character index from 0 in UTF-16 units of the line.
struct TOTACharPos {
  std::int32_t CharIndex = 0;
  std::int32_t Line = 0;
  friend bool operator==(const TOTACharPos&, const TOTACharPos&) = default;
};

// Block styles: non-inclusive stream, line, column.
enum TOTABlockType : std::int32_t { btNonInclusive = 0, btLine = 1, btColumn = 2 };

// File notification codes.
enum TOTAFileNotification : std::int32_t {
  ofnFileOpening = 0,
  ofnFileOpened,
  ofnFileClosing,
  ofnDefaultDesktopLoad,
  ofnDefaultDesktopSave,
  ofnProjectDesktopLoad,
  ofnProjectDesktopSave,
  ofnPackageInstalled,
  ofnPackageUninstalled,
  ofnActiveProjectChanged,
};
// The code's name for logs ("ofnFileOpened"), "ofn?" for an unknown code.
QString FileNotificationName(TOTAFileNotification Code);

// View operations of an editor notifier.
enum TOperation : std::int32_t { opInsert = 0, opRemove = 1 };

// The base of everything the add-in registers.
class IOTANotifier : public IInterface {
 public:
  static constexpr const char* IID = "IOTANotifier";
  virtual void AfterSave() {}
  virtual void BeforeSave() {}
  virtual void Destroyed() {}
  virtual void Modified() {}
};

class IOTAEditView;

// The notifier of an editor (a source buffer).
class IOTAEditorNotifier : public IOTANotifier {
 public:
  static constexpr const char* IID = "IOTAEditorNotifier";
  virtual void ViewNotification(const std::shared_ptr<IOTAEditView>& View, TOperation Operation) = 0;
  virtual void ViewActivated(const std::shared_ptr<IOTAEditView>& View) = 0;
};

// Reads a buffer's bytes.
class IOTAEditReader : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditReader";
  // Up to Count bytes from byte offset Pos into Buffer; answers the count read (fewer only at
  // the end), -1 on a bad argument.
  virtual std::int32_t GetText(std::int32_t Pos, char* Buffer, std::int32_t Count) = 0;
};

// Writes a buffer in its original positions, forward only. The writer's last release commits
// its changes as one undo step (nothing when nothing changed).
class IOTAEditWriter : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditWriter";
  // Copies the original bytes up to Pos.
  virtual void CopyTo(std::int32_t Pos) = 0;
  // Drops the original bytes up to Pos.
  virtual void DeleteTo(std::int32_t Pos) = 0;
  // Inserts Text (UTF-8) at the current position.
  virtual void Insert(const char* Text) = 0;
  // The current position in the original bytes.
  virtual std::int32_t CurrentPos() = 0;
};

// A view on a buffer: the cursor and the position conversions.
class IOTAEditView : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditView";
  virtual TOTAEditPos CursorPos() = 0;
  virtual void SetCursorPos(const TOTAEditPos& Pos) = 0;
  // False when the position does not convert (the line does not exist).
  virtual bool ConvertEditToChar(const TOTAEditPos& EditPos, TOTACharPos& CharPos) = 0;
  virtual bool ConvertCharToEdit(const TOTACharPos& CharPos, TOTAEditPos& EditPos) = 0;
  // The byte offset of a character position; -1 for a line past the last.
  virtual std::int32_t CharPosToPos(const TOTACharPos& CharPos) = 0;
};

// An editor of one of a module's files.
class IOTAEditor : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditor";
  virtual QString FileName() = 0;
  virtual bool IsModified() = 0;
  virtual void MarkModified() = 0;
  // The editor's notifiers: AddNotifier answers an index from 0, -1 when refused.
  virtual std::int32_t AddNotifier(const std::shared_ptr<IOTAEditorNotifier>& Notifier) = 0;
  virtual void RemoveNotifier(std::int32_t Index) = 0;
};

// A source buffer: its bytes, readers, undoable writers, undo and redo.
class IOTAEditBuffer : public IOTAEditor {
 public:
  static constexpr const char* IID = "IOTAEditBuffer";
  virtual std::shared_ptr<IOTAEditReader> CreateReader() = 0;
  virtual std::shared_ptr<IOTAEditWriter> CreateUndoableWriter() = 0;
  virtual std::int32_t GetLinesInBuffer() = 0;
  virtual bool IsReadOnly() = 0;
  virtual void SetIsReadOnly(bool Value) = 0;
  // Undo and redo one step; false when there is none.
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  virtual std::shared_ptr<IOTAEditView> TopView() = 0;
};

// The notifier of a module.
class IOTAModuleNotifier : public IOTANotifier {
 public:
  static constexpr const char* IID = "IOTAModuleNotifier";
  virtual void ModuleRenamed(const QString& NewName) = 0;
};

// A module: a unit (or project) and the editors of its files.
class IOTAModule : public IInterface {
 public:
  static constexpr const char* IID = "IOTAModule";
  virtual QString FileName() = 0;
  virtual std::int32_t ModuleFileCount() = 0;
  virtual std::shared_ptr<IOTAEditor> ModuleFileEditors(std::int32_t Index) = 0;
  virtual std::int32_t AddNotifier(const std::shared_ptr<IOTAModuleNotifier>& Notifier) = 0;
  virtual void RemoveNotifier(std::int32_t Index) = 0;
  // Writes the module's files; false when they could not be written.
  virtual bool Save() = 0;
  virtual void MarkModified() = 0;
  virtual bool IsModified() = 0;
  // Closes the module; without Force a modified module asks whether to save it first. False when
  // it stays open.
  virtual bool Close(bool Force = false) = 0;
};

// The IDE's notifier: file notifications.
class IOTAIDENotifier : public IOTANotifier {
 public:
  static constexpr const char* IID = "IOTAIDENotifier";
  virtual void FileNotification(TOTAFileNotification Code, const QString& FileName, bool& Cancel) = 0;
};

// General services: IDE notifiers.
class IOTAServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAServices";
  virtual std::int32_t AddNotifier(const std::shared_ptr<IOTAIDENotifier>& Notifier) = 0;
  virtual void RemoveNotifier(std::int32_t Index) = 0;
};

// The open modules.
class IOTAModuleServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAModuleServices";
  virtual std::shared_ptr<IOTAModule> CurrentModule() = 0;
  // The open module of FileName (compared case-insensitively), or null.
  virtual std::shared_ptr<IOTAModule> FindModule(const QString& FileName) = 0;
  virtual std::int32_t ModuleCount() = 0;
  virtual std::shared_ptr<IOTAModule> Modules(std::int32_t Index) = 0;
};

// The open buffers, in the order they were opened.
class IOTAEditBufferIterator : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditBufferIterator";
  virtual std::int32_t Count() = 0;
  virtual std::shared_ptr<IOTAEditBuffer> EditBuffers(std::int32_t Index) = 0;
};

// The editors: the top buffer and view, the buffer iterator.
class IOTAEditorServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditorServices";
  virtual std::shared_ptr<IOTAEditBuffer> TopBuffer() = 0;
  virtual std::shared_ptr<IOTAEditView> TopView() = 0;
  // Null when the IDE offers no iterator.
  virtual std::shared_ptr<IOTAEditBufferIterator> GetEditBufferIterator() = 0;
};

// Opening and reloading files.
class IOTAActionServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAActionServices";
  // Opens FileName from disk, or shows it when it is open; false for a missing file.
  virtual bool OpenFile(const QString& FileName) = 0;
  // Re-reads an open file from disk: its undo steps are dropped; false when it is not open or
  // cannot be read.
  virtual bool ReloadFile(const QString& FileName) = 0;
};

// A group of the message view.
class IOTAMessageGroup : public IInterface {
 public:
  static constexpr const char* IID = "IOTAMessageGroup";
  virtual QString Name() = 0;
};

// The message view: groups and tool messages.
class IOTAMessageServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAMessageServices";
  virtual std::int32_t GroupCount() = 0;
  virtual std::shared_ptr<IOTAMessageGroup> GetGroup(std::int32_t Index) = 0;
  // The group named Name (compared case-insensitively), or null.
  virtual std::shared_ptr<IOTAMessageGroup> GetGroup(const QString& Name) = 0;
  // The group named Name, added when there is none.
  virtual std::shared_ptr<IOTAMessageGroup> AddMessageGroup(const QString& Name) = 0;
  // Adds a message to Group (the first group when null) below the message Parent (0: none);
  // answers the message's reference (from 1), 0 when refused.
  virtual std::int32_t AddToolMessage(const QString& FileName, const QString& Text, const QString& Prefix,
                                      std::int32_t Line, std::int32_t Column, std::int32_t Parent,
                                      const std::shared_ptr<IOTAMessageGroup>& Group) = 0;
  virtual void ShowMessageView(const std::shared_ptr<IOTAMessageGroup>& Group) = 0;
};

}  // namespace kyx::ota
