/*
 * Keeps a test's files in a folder of its own. Write and Read both build their paths with File,
 * which creates missing parent folders, so even reading an absent file can leave new folders
 * behind.
 */
#include "TempDir.h"
#include "support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace kyx::test {

// FPath is filled from FDir, so FDir has to stay declared before it.
TempDir::TempDir() : FPath(FDir.path()) {
  if (!FDir.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::File(const QString& Name) const {
  const QString full = FPath + QLatin1Char('/') + Name;
  QDir().mkpath(QFileInfo(full).absolutePath());
  return full;
}

QString TempDir::Write(const QString& Name, const QByteArray& Bytes) const {
  const QString full = File(Name);
  QFile f(full);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write test file");
  f.write(Bytes);
  return full;
}

QByteArray TempDir::Read(const QString& Name) const {
  QFile f(File(Name));
  // A file that cannot be opened reads as empty, just like an empty one.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QString TestDataDir() {
  const QByteArray env = qgetenv("KYX_TEST_DATA");
  return env.isEmpty() ? QString::fromUtf8(paths::TestDataDir) : QString::fromUtf8(env);
}

}  // namespace kyx::test
