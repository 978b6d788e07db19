// Appending lines to a log file shared by threads and processes.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

namespace kyx {

// A log file opened for reading and appending, created when missing. Every Write lands
// whole at the end of the file, also when other processes append at the same time.
class TLogStream : public TObject {
public:
  // Raises EFileStreamError naming the file when it cannot be opened or created.
  explicit TLogStream(const QString& FileName);
  ~TLogStream() override;

  qint64 Size() const;
  // Appends Bytes at the end of the file. Raises EFileStreamError when that fails.
  void Write(const QByteArray& Bytes);

private:
  QString FFileName;
  std::unique_ptr<QFile> FFile;
};

// Appends Text (LogInFile) or Line followed by CR LF (LogLineInFile) as UTF-8 to the file,
// preceded by the UTF-8 byte order mark when the file is empty. Appends from several
// threads of this process are made one after the other. Raises EFileStreamError when the
// file cannot be opened or written.
void LogInFile(const QString& FileName, const QString& Text);
void LogLineInFile(const QString& FileName, const QString& Line);

}  // namespace kyx
