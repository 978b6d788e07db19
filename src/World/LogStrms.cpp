#include "World/LogStrms.h"

#include "World/ClassEx.h"

#include <QFile>
#include <mutex>

namespace kyx {

namespace {

// Never freed, so that a line logged while the process ends still finds it.
std::mutex& AppendLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void AppendText(const QString& FileName, const QString& Text) {
  std::lock_guard<std::mutex> guard(AppendLock());
  TLogStream stream(FileName);
  QByteArray bytes;
  const QByteArray utf8 = Text.toUtf8();
  bytes.reserve(cUtf8BomLength + utf8.size());
  if (stream.Size() == 0)
    bytes.append(reinterpret_cast<const char*>(Utf8TextEncodingBom.data()), cUtf8BomLength);
  bytes.append(utf8);
  stream.Write(bytes);
}

}  // namespace

TLogStream::TLogStream(const QString& FileName)
    : FFileName(FileName), FFile(std::make_unique<QFile>(FileName)) {
  // Append: every write goes to the end of the file, whoever else writes to it.
  if (!FFile->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
    throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {FileName, FFile->errorString()}));
}

TLogStream::~TLogStream() = default;

qint64 TLogStream::Size() const { return FFile->size(); }

void TLogStream::Write(const QByteArray& Bytes) {
  if (FFile->write(Bytes) != Bytes.size())
    throw EFileStreamError(Format(u"Cannot write file \"%s\". %s", {FFileName, FFile->errorString()}));
}

void LogInFile(const QString& FileName, const QString& Text) { AppendText(FileName, Text); }

void LogLineInFile(const QString& FileName, const QString& Line) {
  AppendText(FileName, Line + QStringLiteral("\r\n"));
}

}  // namespace kyx
