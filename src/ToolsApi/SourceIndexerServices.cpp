#include "ToolsApi/SourceIndexerServices.h"

#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/SysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kyx {

ISourceIndexerServices::~ISourceIndexerServices() = default;

namespace {

std::shared_ptr<ISourceIndexerServices>& InstalledServices() {
  static std::shared_ptr<ISourceIndexerServices> services;
  return services;
}

[[noreturn]] void RaiseReadError(const QString& FileName, const QString& Reason) {
  throw EInOutError(QStringLiteral("Cannot read file \"%1\": %2").arg(FileName, Reason));
}

// Closes the descriptor on every way out.
struct TFileDescriptor {
  int Fd;
  ~TFileDescriptor() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

bool TNullIndexerServices::FileExists(const QString& FileName) {
  const QFileInfo info(FileName);
  return info.exists() && !info.isDir();
}

void TNullIndexerServices::GetFileCode(const QString& FileName, QString& Code) {
  const QByteArray encoded = QFile::encodeName(FileName);
  // Opened without blocking, then checked on the open descriptor: a FIFO or a device put in
  // place of the file between a check and the open can never hold the reader.
  TFileDescriptor file{::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.Fd < 0) RaiseReadError(FileName, QString::fromLocal8Bit(std::strerror(errno)));
  struct stat st {};
  if (::fstat(file.Fd, &st) != 0) RaiseReadError(FileName, QString::fromLocal8Bit(std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) RaiseReadError(FileName, QStringLiteral("not a regular file"));
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.Fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseReadError(FileName, QString::fromLocal8Bit(std::strerror(errno)));
    }
    bytes.append(buffer, static_cast<qsizetype>(n));
  }
  Code = DecodeTextFileBytes(bytes);
}

std::shared_ptr<ISourceIndexerServices> IndexerServices() {
  std::shared_ptr<ISourceIndexerServices>& services = InstalledServices();
  if (!services) services = std::make_shared<TNullIndexerServices>();
  return services;
}

void SetIndexerServices(std::shared_ptr<ISourceIndexerServices> Value) { InstalledServices() = std::move(Value); }

}  // namespace kyx
