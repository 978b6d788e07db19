#include "ToolsApi/SourceIndexerServices.h"

#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/SysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>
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
  // The buffers are kept per thread: a scan reads thousands of files one after the other.
  thread_local std::vector<char> bytes;
  bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t size = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(file.Fd, bytes.data() + size, bytes.size() - size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseReadError(FileName, QString::fromLocal8Bit(std::strerror(errno)));
    }
    size += static_cast<size_t>(n);
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t ascii = 0;
  while (ascii < size && data[ascii] < 0x80) ++ascii;
  if (ascii == size) {
    // Pure ASCII, the common case: widened into the caller's string, reusing its memory.
    Code.resize(static_cast<qsizetype>(size));
    char16_t* out = reinterpret_cast<char16_t*>(Code.data());
    for (size_t i = 0; i < size; ++i) out[i] = data[i];
    return;
  }
  Code = DecodeTextFileBytes(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(size)));
}

std::shared_ptr<ISourceIndexerServices> IndexerServices() {
  std::shared_ptr<ISourceIndexerServices>& services = InstalledServices();
  if (!services) services = std::make_shared<TNullIndexerServices>();
  return services;
}

void SetIndexerServices(std::shared_ptr<ISourceIndexerServices> Value) { InstalledServices() = std::move(Value); }

}  // namespace kyx
