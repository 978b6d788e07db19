// What the end-to-end tests of the add-in share: the add-in's module, user folders of the test's
// own, and event pumps.
#pragma once

#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTest>

#include <dlfcn.h>

#include <functional>

namespace kyx::test {

// The add-in's module of one IDE version, as the tests load it: from the folder in
// KYX_ADDIN_DIR, else from the build's own.
inline QString AddinModuleFile(int Version = 23) {
  QString Dir = qEnvironmentVariable("KYX_ADDIN_DIR");
  if (Dir.isEmpty()) Dir = QString::fromUtf8(paths::AddinDefaultDir);
  return Dir + QStringLiteral("/Kyx_BDS%1.so").arg(Version);
}

// The registry file and the XDG folders of the test, in Dir: the add-in reads them when it
// starts, and nothing of the user's own is touched.
inline void UseUserFoldersIn(const TempDir& Dir) {
  for (const char* Sub : {"config", "data", "state", "cache", "documents"}) QDir(Dir.Path()).mkpath(QLatin1String(Sub));
  qputenv("KYX_REGISTRY_FILE", Dir.File(QStringLiteral("config/registry.kvreg")).toUtf8());
  qputenv("XDG_CONFIG_HOME", Dir.File(QStringLiteral("config")).toUtf8());
  qputenv("XDG_DATA_HOME", Dir.File(QStringLiteral("data")).toUtf8());
  qputenv("XDG_STATE_HOME", Dir.File(QStringLiteral("state")).toUtf8());
  qputenv("XDG_CACHE_HOME", Dir.File(QStringLiteral("cache")).toUtf8());
  qputenv("XDG_DOCUMENTS_DIR", Dir.File(QStringLiteral("documents")).toUtf8());
  qputenv("HOME", Dir.Path().toUtf8());
}

// Whether the module of FileName is still mapped in this process.
inline bool ModuleMapped(const QString& FileName) {
  void* Handle = dlopen(QFile::encodeName(FileName).constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (Handle == nullptr) return false;
  dlclose(Handle);
  return true;
}

// Pumps events for about Milliseconds.
inline void PumpFor(int Milliseconds) {
  QElapsedTimer Clock;
  Clock.start();
  while (Clock.elapsed() < Milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(5);
  }
}

// Pumps events until Done answers True or about Milliseconds passed; answers Done().
inline bool PumpUntil(const std::function<bool()>& Done, int Milliseconds = 5000) {
  QElapsedTimer Clock;
  Clock.start();
  while (!Done() && Clock.elapsed() < Milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(5);
  }
  return Done();
}

}  // namespace kyx::test
