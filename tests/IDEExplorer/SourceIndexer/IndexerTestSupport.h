// Shared pieces of the source indexer tests: a scriptable host, waiting for a scan, and small
// helpers over the index.
#pragma once

#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"
#include "Platform/Rtl/Classes.h"
#include "ToolsApi/SourceIndexerServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace kyx::test {

// A host that reads the disk like the null host, with answers the test sets.
class TScriptedIndexerServices : public TNullIndexerServices {
public:
  TSourceIndexerHostType Type = siStandAlone;
  QStringList IDEFolders;
  QStringList ProjectFileNames;
  QString CurModule;
  // Called before each read on the worker; may raise or wait.
  std::function<void(const QString& FileName)> BeforeRead;
  TIndexerIDEPaths AskedIDEPaths;

  TSourceIndexerHostType HostType() override { return Type; }
  QString GetCurModuleName() override { return CurModule; }
  void GetIDEPaths(TIndexerIDEPaths Paths, TStrings& List) override {
    AskedIDEPaths = Paths;
    for (const QString& folder : IDEFolders) List.Add(folder);
  }
  void GetProjectFiles(TStrings& List, TIndexerProjectFiles) override {
    for (const QString& file : ProjectFileNames) List.Add(file);
  }
  void GetFileCode(const QString& FileName, QString& Code) override {
    if (BeforeRead) BeforeRead(FileName);
    TNullIndexerServices::GetFileCode(FileName, Code);
  }
};

// Installs host services for one test and puts the null host back afterwards.
class TInstalledServices {
public:
  explicit TInstalledServices(std::shared_ptr<ISourceIndexerServices> Services) { SetIndexerServices(std::move(Services)); }
  ~TInstalledServices() { SetIndexerServices(nullptr); }
};

// Serves the event loop until the engine's scan has ended (at most 60 s); true when it did.
inline bool WaitForScanEnd(const TSourceIndexerEngine& Engine) {
  QDeadlineTimer deadline(60000);
  while (Engine.Refreshing() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (Engine.Refreshing()) QThread::msleep(1);
  }
  return !Engine.Refreshing();
}

// The file names (without folder) of a search's entries, in result order.
inline QStringList ResultNames(const std::vector<std::unique_ptr<TIndexerSearchMatches>>& Entries) {
  QStringList names;
  for (const auto& entry : Entries) names.append(entry->FileName().section(u'/', -1));
  return names;
}

inline QStringList Sorted(QStringList List) {
  List.sort();
  return List;
}

}  // namespace kyx::test
