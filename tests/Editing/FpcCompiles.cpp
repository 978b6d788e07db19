/*
 * Runs Free Pascal compiles on worker threads and hands out the results by job number. Submit
 * files a job and queues its number; a worker in Work takes it, runs Compile without holding the
 * lock, in a folder named by that number, and files the result. FLock guards the queue, the
 * per-job vectors, FRunning and FStopping. FChanged signals both new work and finished work, so
 * workers and WaitAll share it and all of them have to be woken. Result is meant to follow
 * WaitAll: before that it may only say that the job has not run.
 */
#include "Editing/FpcCompiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace kyx::test {

namespace {

// A compile that takes longer than this has hung.
constexpr int CompileTimeoutMs = 180000;

}  // namespace

// Threads start here, so everything they read has to exist already: FWorkers is the last member of
// the class and must stay so. Zero or negative Jobs still gives one worker.
TFpcCompilePool::TFpcCompilePool(const QString& Scratch, int Jobs) : FScratch(Scratch), FCompiler(Compiler()) {
  for (int i = 0; i < std::max(1, Jobs); ++i) FWorkers.emplace_back([this] { Work(); });
}

TFpcCompilePool::~TFpcCompilePool() {
  {
    const std::lock_guard<std::mutex> guard(FLock);
    // Set under the lock, so that a worker about to sleep cannot miss it. Joining then waits for
    // the compiles in progress.
    FStopping = true;
    FQueue.clear();
  }
  FChanged.notify_all();
  for (std::thread& worker : FWorkers) worker.join();
}

int TFpcCompilePool::Submit(TFpcJob Job) {
  // The digest of the input that decides the compile's result, its parts kept apart by NUL
  // characters.
  QCryptographicHash digest(QCryptographicHash::Sha256);
  digest.addData(Job.FileName.toUtf8());
  for (const QStringList* list : {&Job.Options, &Job.IncludeFolders}) {
    // Without separators, the options "-a" and "b" would give the same digest as the single option
    // "-ab", and the second job would get the first one's result.
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(list->join(QChar(u'\0')).toUtf8());
  }
  digest.addData(QByteArrayView("\0", 1));
  digest.addData(Job.Source);
  std::string key = digest.result().toStdString();
  int number = 0;
  bool queued = false;
  {
    const std::lock_guard<std::mutex> guard(FLock);
    number = static_cast<int>(FJobs.size());
    // The vectors grow together, so the number indexes them all. Inputs A, B, A get 0, 1, 2 with
    // FSameAs -1, -1, 0, and only 0 and 1 are queued. The map holds only first jobs, so a shared
    // result is one step away.
    const auto [first, added] = FFirstOf.emplace(std::move(key), number);
    FSameAs.push_back(added ? -1 : first->second);
    FResults.emplace_back();
    FDone.push_back(false);
    if (added) {
      FJobs.push_back(std::move(Job));
      FQueue.push_back(number);
      queued = true;
    } else {
      FJobs.emplace_back();
    }
  }
  if (queued) FChanged.notify_all();
  return number;
}

void TFpcCompilePool::WaitAll() {
  std::unique_lock<std::mutex> lock(FLock);
  // An empty queue is not enough, as the last job may still be compiling. Work takes a number and
  // counts it as running under one lock, so no job is missed in between.
  FChanged.wait(lock, [this] { return FQueue.empty() && FRunning == 0; });
}

TFpcJobResult TFpcCompilePool::Result(int Job) const {
  const std::lock_guard<std::mutex> guard(FLock);
  if (Job >= 0 && Job < static_cast<int>(FSameAs.size()) && FSameAs[static_cast<size_t>(Job)] >= 0)
    Job = FSameAs[static_cast<size_t>(Job)];
  if (Job < 0 || Job >= static_cast<int>(FResults.size()) || !FDone[static_cast<size_t>(Job)]) {
    TFpcJobResult none;
    none.Errors = QStringLiteral("compile %1 has not run").arg(Job);
    return none;
  }
  return FResults[static_cast<size_t>(Job)];
}

void TFpcCompilePool::Work() {
  while (true) {
    int number = 0;
    TFpcJob job;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FChanged.wait(lock, [this] { return FStopping || !FQueue.empty(); });
      if (FStopping) return;
      number = FQueue.front();
      FQueue.pop_front();
      job = FJobs[static_cast<size_t>(number)];
      ++FRunning;
    }
    TFpcJobResult result;
    // A missing compiler gives an error result instead of ending the worker, so WaitAll still
    // returns.
    if (FCompiler.isEmpty())
      result.Errors = QStringLiteral("no Free Pascal compiler (fpc) on the PATH");
    else
      result = Compile(job, QStringLiteral("%1/%2").arg(FScratch).arg(number), FCompiler);
    {
      const std::lock_guard<std::mutex> guard(FLock);
      FResults[static_cast<size_t>(number)] = std::move(result);
      FDone[static_cast<size_t>(number)] = true;
      // The job's text is no longer needed.
      FJobs[static_cast<size_t>(number)] = TFpcJob();
      --FRunning;
    }
    FChanged.notify_all();
  }
}

QString TFpcCompilePool::Compiler() {
  static const QString compiler = [] {
    const QString driver = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (driver.isEmpty()) return driver;
    QProcess process;
    process.start(driver, {QStringLiteral("-PB")});
    // A driver that fails to start or takes over 30 seconds ends up here too; the driver itself is
    // then used.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
      process.kill();
      process.waitForFinished();
      return driver;
    }
    const QString named = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    const QFileInfo info(named);
    return info.isAbsolute() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : driver;
  }();
  return compiler;
}

int TFpcCompilePool::DefaultJobs() {
  bool ok = false;
  const int jobs = qEnvironmentVariableIntValue("KYX_COMPILE_JOBS", &ok);
  return ok && jobs > 0 ? jobs : 2;
}

TFpcJobResult TFpcCompilePool::Compile(const TFpcJob& Job, const QString& Folder, const QString& Fpc) {
  TFpcJobResult result;
  QDir dir(Folder);
  const QString source = dir.filePath(QStringLiteral("src/") + Job.FileName);
  const QString output = dir.filePath(QStringLiteral("out"));
  if (!QDir().mkpath(dir.filePath(QStringLiteral("src"))) || !QDir().mkpath(output)) {
    result.Errors = QStringLiteral("cannot make the folder %1").arg(Folder);
    return result;
  }
  QFile file(source);
  if (!file.open(QIODevice::WriteOnly) || file.write(Job.Source) != Job.Source.size()) {
    result.Errors = QStringLiteral("cannot write %1").arg(source);
    return result;
  }
  // Closing flushes the buffered text, which the compiler has to find complete.
  file.close();
  QStringList args = Job.Options;
  // Errors only; the units it makes go to the output folder.
  args << QStringLiteral("-ve") << QStringLiteral("-FU") + output << QStringLiteral("-FE") + output;
  for (const QString& include : Job.IncludeFolders) args << QStringLiteral("-Fi") + include;
  args << source;
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(Folder);
  process.start(Fpc, args);
  if (!process.waitForStarted()) {
    result.Errors = QStringLiteral("fpc did not start: ") + process.errorString();
    dir.removeRecursively();
    return result;
  }
  if (!process.waitForFinished(CompileTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    result.Output = QString::fromLocal8Bit(process.readAll());
    result.Errors = QStringLiteral("fpc did not finish within %1 s").arg(CompileTimeoutMs / 1000);
    dir.removeRecursively();
    return result;
  }
  result.Output = QString::fromLocal8Bit(process.readAll());
  // A crashed process has no meaningful exit code, so both are checked.
  result.Compiled = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (!result.Compiled) {
    QStringList errors;
    // The scratch folder's part of a file name says nothing.
    static const QRegularExpression folderPath(QStringLiteral("^/\\S*/"));
    for (const QString& line : result.Output.split(u'\n')) {
      const QString t = line.trimmed();
      // The greedy pattern cuts up to the last slash before a blank: "/s/0/src/u.pas(3,1) Error:
      // x" becomes "u.pas(3,1) Error: x". After three errors the rest are left to Output.
      if ((t.contains(QStringLiteral("Error:")) || t.contains(QStringLiteral("Fatal:"))) && errors.size() < 3)
        errors << QString(t).remove(folderPath);
    }
    result.Errors = errors.isEmpty() ? QStringLiteral("fpc ended with %1").arg(process.exitCode()) : errors.join(QStringLiteral("; "));
  }
  dir.removeRecursively();
  return result;
}

}  // namespace kyx::test
