// The IDE's tools interfaces as the add-in sees them: interface ids and lookup, the position
// value types, notification codes, and the interfaces of the services, modules, buffers and
// views. No state lives here; the stand-in IDE (Host/) implements them.
//
// Crossing between the add-in and the IDE: each interface names its id (`IID`, compared by
// content); an object answers QueryInterface(id) with that interface inside itself or null;
// Supports<I>(p) wraps the answer in a shared_ptr that shares p's ownership. No exception
// crosses: failures answer null, -1 or false.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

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
class IOTABufferOptions;
class IOTAProject;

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

class IOTAEditBuffer;

// The block (selection) of a view: start and end edit positions and a style; valid when the end
// lies after the start.
class IOTAEditBlock : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditBlock";
  virtual std::int32_t StartingRow() = 0;
  virtual std::int32_t StartingColumn() = 0;
  virtual std::int32_t EndingRow() = 0;
  virtual std::int32_t EndingColumn() = 0;
  // Start and end at the view's cursor.
  virtual void BeginBlock() = 0;
  virtual void EndBlock() = 0;
  // No block: start and end at the cursor, not visible.
  virtual void Reset() = 0;
  virtual bool IsValid() = 0;
  // The block's text (empty when not valid) and its size in bytes.
  virtual QString Text() = 0;
  virtual std::int32_t Size() = 0;
  virtual TOTABlockType Style() = 0;
  virtual void SetStyle(TOTABlockType Style) = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool Value) = 0;
  // Copy and cut to the clipboard, replacing its text or appending to it; Delete removes the
  // block's text (one undo step; under the IDE's undo grouping, one with the rest of the
  // command's changes).
  virtual bool Copy(bool Append) = 0;
  virtual bool Cut(bool Append) = 0;
  virtual bool Delete() = 0;
};

// The editing position of a view: its cursor, moved and pasted at.
class IOTAEditPosition : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditPosition";
  // Moves to the edit position (Line, Col); false when the line does not exist.
  virtual bool Move(std::int32_t Line, std::int32_t Col) = 0;
  virtual std::int32_t Row() = 0;
  virtual std::int32_t Column() = 0;
  // Inserts the clipboard's text at the position (one undo step; under the IDE's undo grouping,
  // one with the rest of the command's changes); false when there is none.
  virtual bool Paste() = 0;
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
  // The edit position shown in the view's top left corner.
  virtual TOTAEditPos TopPos() = 0;
  virtual void SetTopPos(const TOTAEditPos& Pos) = 0;
  // The rows and columns the view shows.
  virtual std::int32_t VisibleRows() = 0;
  virtual std::int32_t VisibleColumns() = 0;
  // Scrolls the least that shows the cursor.
  virtual void MoveViewToCursor() = 0;
  // Scrolls by Rows lines and Cols columns (negative: up, left).
  virtual void Scroll(std::int32_t Rows, std::int32_t Cols) = 0;
  virtual void Paint() = 0;
  // The view's block (selection) and its position (a cursor that moves and pastes).
  virtual std::shared_ptr<IOTAEditBlock> Block() = 0;
  virtual std::shared_ptr<IOTAEditPosition> Position() = 0;
  // Bookmarks 0 to 9 and 12: BookmarkRecord sets one at the cursor, BookmarkGoto moves the
  // cursor to it (false when it is not set), BookmarkPos answers it (line 0 when not set).
  virtual bool BookmarkRecord(std::int32_t Id) = 0;
  virtual bool BookmarkGoto(std::int32_t Id) = 0;
  virtual TOTACharPos BookmarkPos(std::int32_t Id) = 0;
  // The buffer the view shows.
  virtual std::shared_ptr<IOTAEditBuffer> Buffer() = 0;
};

// Actions of a view's edit window (asked of the view with Supports).
class IOTAEditActions : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEditActions";
  // Closes the page of the view's buffer (a modified module asks whether to save it first).
  virtual void ClosePage() = 0;
  virtual void ShowObjectInspector() = 0;
};

// Folding of a view (asked of the view with Supports).
class IOTAElideActions : public IInterface {
 public:
  static constexpr const char* IID = "IOTAElideActions";
  virtual void UnElideAllBlocks() = 0;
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

// The editor options of a buffer.
class IOTABufferOptions : public IInterface {
 public:
  static constexpr const char* IID = "IOTABufferOptions";
  // The tab stops text ("9 17").
  virtual QString TabStops() = 0;
  virtual std::int32_t BlockIndent() = 0;
  virtual bool UseTabCharacter() = 0;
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
  virtual std::shared_ptr<IOTABufferOptions> BufferOptions() = 0;
  // The file's modification time when opened, the time of the last change after it.
  virtual QDateTime GetCurrentDate() = 0;
  // Brings the buffer to the front.
  virtual void Show() = 0;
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

// The IDE's notifier: file notifications and compiles. A compile delivers BeforeCompile, then
// AfterCompile; both do nothing unless overridden.
class IOTAIDENotifier : public IOTANotifier {
 public:
  static constexpr const char* IID = "IOTAIDENotifier";
  virtual void FileNotification(TOTAFileNotification Code, const QString& FileName, bool& Cancel) = 0;
  // Before Project is compiled; setting Cancel is recorded but stops nothing.
  virtual void BeforeCompile(const std::shared_ptr<IOTAProject>& Project, bool& Cancel) {
    (void)Project;
    (void)Cancel;
  }
  virtual void AfterCompile(bool Succeeded) { (void)Succeeded; }
};

// The IDE's environment options by name ("VisibleGutter", "GutterWidth", "EditorFont",
// "FontSize").
class IOTAEnvironmentOptions : public IInterface {
 public:
  static constexpr const char* IID = "IOTAEnvironmentOptions";
  // The option's value; an invalid value for an unknown option.
  virtual QVariant GetOptionValue(const QString& Name) = 0;
};

// General services: IDE notifiers, the root macros, the environment options.
class IOTAServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAServices";
  virtual std::int32_t AddNotifier(const std::shared_ptr<IOTAIDENotifier>& Notifier) = 0;
  virtual void RemoveNotifier(std::int32_t Index) = 0;
  // Value with each of the IDE's root macros ("$(BDS)", any case) replaced by its value.
  virtual QString ExpandRootMacro(const QString& Value) = 0;
  virtual std::shared_ptr<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
};

// Wizard states (a set).
enum TWizardState : std::int32_t { wsEnabled = 1, wsChecked = 2 };

// What the add-in registers as its wizard.
class IOTAWizard : public IOTANotifier {
 public:
  static constexpr const char* IID = "IOTAWizard";
  virtual QString GetIDString() = 0;
  virtual QString GetName() = 0;
  virtual std::int32_t GetState() = 0;
  virtual void Execute() = 0;
};

class IOTAWizardServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAWizardServices";
  // Answers the wizard's index from 0, -1 when refused.
  virtual std::int32_t AddWizard(const std::shared_ptr<IOTAWizard>& Wizard) = 0;
  // Destroyed to the wizard, then it is released.
  virtual void RemoveWizard(std::int32_t Index) = 0;
};

// The entry of an add-in library, exported by the name WizardEntryPointName: the IDE's services
// root, a register procedure (unused by the add-in) and the slot where the library stores its
// terminate callback, which the IDE calls once before it unloads the library. True when the
// library started; no exception leaves it.
using TWizardRegisterProc = bool (*)(const std::shared_ptr<IOTAWizard>& Wizard);
using TWizardTerminateProc = void (*)();
using TWizardInitProc = bool (*)(const std::shared_ptr<IInterface>& Services, TWizardRegisterProc RegisterProc,
                                 TWizardTerminateProc& Terminate);
inline constexpr const char WizardEntryPointName[] = "INITWIZARD0001";

// A module of a project as the project lists it.
class IOTAModuleInfo : public IInterface {
 public:
  static constexpr const char* IID = "IOTAModuleInfo";
  virtual QString FileName() = 0;
  // The unit's name (the file's base name).
  virtual QString Name() = 0;
};

// A build configuration of a project ("Base", "Debug", ...).
class IOTABuildConfiguration : public IInterface {
 public:
  static constexpr const char* IID = "IOTABuildConfiguration";
  virtual QString Name() = 0;
  // The value of Key ("DCC_UnitSearchPath"); with IncludeInherited the values of the parent
  // configurations follow, joined with ";".
  virtual QString GetValue(const QString& Key, bool IncludeInherited) = 0;
  // The value of Key (without inherited values) read as an integer; 0 when it is empty or no
  // integer.
  virtual std::int32_t GetInteger(const QString& Key) = 0;
};

// A project's options by their old names ("Align", "SrcDir", ...), which answer also where the
// project has no build configurations.
class IOTAProjectOptions : public IInterface {
 public:
  static constexpr const char* IID = "IOTAProjectOptions";
  // The option's value; an invalid value for an option that is not set.
  virtual QVariant GetOptionValue(const QString& Name) = 0;
  // The file the compiler makes: the project's name with ".exe" (".dll" for a library, ".bpl"
  // for a package) beside its source.
  virtual QString TargetName() = 0;
};

// A project: a module whose file is the ".dproj" and whose source buffer is the ".dpr".
class IOTAProject : public IOTAModule {
 public:
  static constexpr const char* IID = "IOTAProject";
  // "Application", "Package", "Library", "Console".
  virtual QString ApplicationType() = 0;
  virtual QString CurrentPlatform() = 0;
  virtual std::int32_t GetModuleCount() = 0;
  virtual std::shared_ptr<IOTAModuleInfo> GetModule(std::int32_t Index) = 0;
  // Null when the project has no active configuration.
  virtual std::shared_ptr<IOTABuildConfiguration> ActiveConfiguration() = 0;
  virtual std::shared_ptr<IOTAProjectOptions> ProjectOptions() = 0;
};

// The project group: its projects and the active one.
class IOTAProjectGroup : public IInterface {
 public:
  static constexpr const char* IID = "IOTAProjectGroup";
  virtual std::int32_t ProjectCount() = 0;
  virtual std::shared_ptr<IOTAProject> Projects(std::int32_t Index) = 0;
  virtual std::shared_ptr<IOTAProject> ActiveProject() = 0;
  virtual void SetActiveProject(const std::shared_ptr<IOTAProject>& Project) = 0;
};

// A node of a project file's XML tree.
class IOTAStorageNode : public IInterface {
 public:
  static constexpr const char* IID = "IOTAStorageNode";
  virtual QString NodeName() = 0;
  virtual std::int32_t ChildCount() = 0;
  virtual std::shared_ptr<IOTAStorageNode> Child(std::int32_t Index) = 0;
  // The first child named Name, or null.
  virtual std::shared_ptr<IOTAStorageNode> FindChild(const QString& Name) = 0;
  // Appends a child named Name after the existing ones.
  virtual std::shared_ptr<IOTAStorageNode> AddChild(const QString& Name) = 0;
  virtual QString Text() = 0;
  virtual void SetText(const QString& Value) = 0;
  virtual bool HasAttribute(const QString& Name) = 0;
  // The attribute's text, empty when there is none.
  virtual QString Attribute(const QString& Name) = 0;
  virtual void SetAttribute(const QString& Name, const QString& Value) = 0;
};

// The sections the add-in keeps in a project's file (or its local companion file).
class IOTAProjectFileStorage : public IInterface {
 public:
  static constexpr const char* IID = "IOTAProjectFileStorage";
  // The section named NodeName, or null.
  virtual std::shared_ptr<IOTAStorageNode> GetProjectStorageNode(const std::shared_ptr<IOTAProject>& Project,
                                                                 const QString& NodeName, bool LocalProjectFile) = 0;
  // The section named SectionName, appended when there is none.
  virtual std::shared_ptr<IOTAStorageNode> AddNewSection(const std::shared_ptr<IOTAProject>& Project,
                                                         const QString& SectionName, bool LocalProjectFile) = 0;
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
  // The project group; null when no project is open.
  virtual std::shared_ptr<IOTAProjectGroup> MainProjectGroup() = 0;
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
