// A temporary folder for one test, removed with the object.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kyx::test {

class TempDir {
public:
  TempDir();
  const QString& Path() const { return FPath; }
  // Full path of a file in the folder (folders in Name are created).
  QString File(const QString& Name) const;
  // Writes Bytes to the file Name and returns its full path.
  QString Write(const QString& Name, const QByteArray& Bytes) const;
  QByteArray Read(const QString& Name) const;

private:
  QTemporaryDir FDir;
  QString FPath;
};

// Folder of the shared test fixtures (tests/data).
QString TestDataDir();

}  // namespace kyx::test
