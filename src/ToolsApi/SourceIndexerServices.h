// What the source indexer needs from its host (the IDE or a stand-alone program): file texts,
// the IDE's folder lists, the project's files and the editor. A null object answers when no
// host has installed its own, so the indexer runs the same way in a program.
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QString>
#include <cstdint>
#include <cstddef>
#include <memory>

namespace kyx {

class TStrings;

enum TSourceIndexerHostType : uint8_t { siNullHost, siStandAlone, siBorlandIDE, siVisualStudioIDE };

enum TIndexerIDEPath : uint8_t { iipProject, iipAllProjects, iipLibrary, iipBrowsingPath };
using TIndexerIDEPaths = TSet<TIndexerIDEPath, 4>;

enum TIndexerProjectFiles : uint8_t { ipfNone, ipfActiveProject, ipfProjectGroup };

// The host services, in slot order. GetFileCode is also called on the source indexer's
// worker thread; every other operation on the main thread only.
class ISourceIndexerServices {
public:
  virtual ~ISourceIndexerServices();

  virtual bool Available() = 0;
  virtual bool FileExists(const QString& FileName) = 0;
  // Whether the editor took the focus.
  virtual bool FocusEditor() = 0;
  virtual void ForceVisible() = 0;
  virtual QString GetCurModuleName() = 0;
  // The text of a file: the unsaved editor text when the host has it open, else the file read
  // from disk. Raises when the file cannot be read.
  virtual void GetFileCode(const QString& FileName, QString& Code) = 0;
  // Adds the folders of the chosen IDE folder lists to List.
  virtual void GetIDEPaths(TIndexerIDEPaths Paths, TStrings& List) = 0;
  // Adds the files of the active project or the project group to List.
  virtual void GetProjectFiles(TStrings& List, TIndexerProjectFiles ProjectFiles) = 0;
  virtual TSourceIndexerHostType HostType() = 0;
  virtual void ShowFile(const QString& FileName) = 0;
  // Line and Column are zero-based.
  virtual void ShowFilePos(const QString& FileName, int Line, int Column) = 0;
  virtual QString WordAtCursor() = 0;
  // Called on the main thread when a scan starts, before its worker runs: a host that keeps
  // texts the worker must not read itself (editor buffers) takes a copy of them now, and the
  // worker's GetFileCode answers from that copy for the whole scan.
  virtual void BeginScan() = 0;
};

// The host services of a program without IDE: files come from disk, everything else is empty
// or does nothing.
class TNullIndexerServices : public ISourceIndexerServices {
public:
  bool Available() override { return false; }
  // Whether a file (not a folder) of that name exists on disk.
  bool FileExists(const QString& FileName) override;
  bool FocusEditor() override { return false; }
  void ForceVisible() override {}
  QString GetCurModuleName() override { return {}; }
  // Reads a regular file (a link to one included) and decodes it as a text file: byte-order
  // mark, else UTF-8 when valid, else Windows-1252. Anything else (a folder, a FIFO, a device,
  // a missing or unreadable file) raises EInOutError without opening it, so that a special
  // file can never block the reader. The bytes go to the buffer the calling thread lent
  // (TFileReadBuffer), else to one of this call.
  void GetFileCode(const QString& FileName, QString& Code) override;
  void GetIDEPaths(TIndexerIDEPaths, TStrings&) override {}
  void GetProjectFiles(TStrings&, TIndexerProjectFiles) override {}
  TSourceIndexerHostType HostType() override { return siNullHost; }
  void ShowFile(const QString&) override {}
  void ShowFilePos(const QString&, int, int) override {}
  QString WordAtCursor() override { return {}; }
  void BeginScan() override {}
};

// A buffer for the bytes that TNullIndexerServices::GetFileCode reads on this thread, lent to
// it while the object lives: a worker that reads thousands of files one after the other makes
// one, so that the buffer is not made again for every file. It belongs to the worker (a
// thread_local with a destructor that the main thread touches would keep an unloaded add-in
// mapped). Made and freed on the same thread, the last made first freed.
class TFileReadBuffer {
public:
  TFileReadBuffer();
  ~TFileReadBuffer();
  TFileReadBuffer(const TFileReadBuffer&) = delete;
  TFileReadBuffer& operator=(const TFileReadBuffer&) = delete;

  // The buffer this thread lends now; null when none.
  static TFileReadBuffer* Current();

  // Grown, never cleared: every byte used is read first.
  std::unique_ptr<char[]> Bytes;
  size_t Capacity = 0;

private:
  TFileReadBuffer* FPrevious;
};

// The installed host services. Reading while none is installed creates and keeps a null
// object; installing nullptr removes the installed one. Main thread only: a scan takes its own
// reference at its start.
std::shared_ptr<ISourceIndexerServices> IndexerServices();
void SetIndexerServices(std::shared_ptr<ISourceIndexerServices> Value);

// The commands of the source indexer window that other parts run.
class ISourceIndexerInterface {
public:
  virtual ~ISourceIndexerInterface();
  // True for the stand-in used while no indexer window is installed.
  virtual bool IsNull() = 0;
  virtual void LocateNextMatch(bool Forward) = 0;
  virtual void SearchCurTokenInCurFile() = 0;
  virtual void SearchIdentifier(const QString& Identifier) = 0;
  virtual void SearchIdentifierInCurFile(const QString& Identifier) = 0;
  // Shows the window; with SearchAtCursor it also searches the identifier at the cursor.
  virtual void ShowIndexer(bool SearchAtCursor) = 0;
};

// No indexer installed: IsNull answers True and every command does nothing.
class TNullIndexerInterface : public ISourceIndexerInterface {
public:
  bool IsNull() override { return true; }
  void LocateNextMatch(bool) override {}
  void SearchCurTokenInCurFile() override {}
  void SearchIdentifier(const QString&) override {}
  void SearchIdentifierInCurFile(const QString&) override {}
  void ShowIndexer(bool) override {}
};

// The installed indexer interface. Reading while none is installed creates and keeps a null
// object (the same one on every call until something is installed); installing nullptr
// removes the installed one.
std::shared_ptr<ISourceIndexerInterface> SourceIndexerInterface();
void SetSourceIndexerInterface(std::shared_ptr<ISourceIndexerInterface> Value);

}  // namespace kyx
