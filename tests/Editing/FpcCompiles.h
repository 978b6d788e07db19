// Free Pascal compiles of units, run side by side: the compile check of the editing sweep
// judges a command's result by whether the unit still compiles.
//
// Each compile gets a folder of its own under the pool's scratch folder: the unit's text is
// written there under its own file name and compiled with "-FU" to an output folder beside
// it, against the installed units; its include files are found in the folders given. The
// folder is removed when the compile is done.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kyx::test {

struct TFpcJob {
  // The unit's file name ("streamex.pp"): the compiler wants the unit's name.
  QString FileName;
  // The unit's text as the file holds it.
  QByteArray Source;
  // Options of the unit (a "-Mdelphi" for a unit that names no mode of its own).
  QStringList Options;
  // Where its include files are.
  QStringList IncludeFolders;
};

struct TFpcJobResult {
  bool Compiled = false;
  // The compiler's error lines (at most three, "; " between them); the timeout or the start
  // failure when it did not run to its end.
  QString Errors;
  // Everything the compiler wrote.
  QString Output;
};

class TFpcCompilePool {
public:
  // Jobs compiles at a time (at least one) in folders under Scratch.
  TFpcCompilePool(const QString& Scratch, int Jobs);
  // Waits for the compiles still running; the queued ones are dropped.
  ~TFpcCompilePool();
  TFpcCompilePool(const TFpcCompilePool&) = delete;
  TFpcCompilePool& operator=(const TFpcCompilePool&) = delete;

  // Queues a compile; returns its number (from 0, in order). A job the same as one queued before
  // (the same file name, text, options and include folders) is not compiled again: it gets
  // that job's result.
  int Submit(TFpcJob Job);
  // Blocks until every queued compile is done.
  void WaitAll();
  // The result of a finished compile.
  TFpcJobResult Result(int Job) const;

  // The compiler that the fpc driver on the PATH runs (what "fpc -PB" names), called directly:
  // the driver only starts it with the same arguments, one process more per compile. The
  // driver itself when it names none; empty when there is no fpc.
  static QString Compiler();
  // The compiles run at a time by default: KYX_COMPILE_JOBS, else 2.
  static int DefaultJobs();
  // Compiles Job now with the compiler Fpc, in Folder (made and removed here).
  static TFpcJobResult Compile(const TFpcJob& Job, const QString& Folder, const QString& Fpc);

private:
  void Work();

  QString FScratch;
  QString FCompiler;
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<int> FQueue;
  std::vector<TFpcJob> FJobs;
  std::vector<TFpcJobResult> FResults;
  // For each job, the earlier job of the same input whose result it takes (-1: its own).
  std::vector<int> FSameAs;
  // The first job of each input (the digest of its file name, options, include folders and text).
  std::unordered_map<std::string, int> FFirstOf;
  std::vector<bool> FDone;
  int FRunning = 0;
  bool FStopping = false;
  std::vector<std::thread> FWorkers;
};

}  // namespace kyx::test
