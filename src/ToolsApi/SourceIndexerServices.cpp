#include "ToolsApi/SourceIndexerServices.h"

#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kyx {

ISourceIndexerServices::~ISourceIndexerServices() = default;
ISourceIndexerInterface::~ISourceIndexerInterface() = default;

namespace {

std::shared_ptr<ISourceIndexerServices>& InstalledServices() {
  static std::shared_ptr<ISourceIndexerServices> services;
  return services;
}

std::shared_ptr<ISourceIndexerInterface>& InstalledIndexerInterface() {
  static std::shared_ptr<ISourceIndexerInterface> indexer;
  return indexer;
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

// Widens Size bytes of In to Out when they are all ASCII; false at the first byte that is not
// (Out is then written in part).
bool WidenAscii(const unsigned char* In, size_t Size, char16_t* Out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= Size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + i));
    if (_mm_movemask_epi8(v) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; i < Size; ++i) {
    if (In[i] >= 0x80) return false;
    Out[i] = In[i];
  }
  return true;
}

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
  if (file.Fd < 0) RaiseReadError(FileName, SystemErrorText(errno));
  struct stat st {};
  if (::fstat(file.Fd, &st) != 0) RaiseReadError(FileName, SystemErrorText(errno));
  if (!S_ISREG(st.st_mode)) RaiseReadError(FileName, QStringLiteral("not a regular file"));
  // The buffer the thread lent, else one of this call.
  TFileReadBuffer* lent = TFileReadBuffer::Current();
  std::unique_ptr<char[]> ownBytes;
  size_t ownCapacity = 0;
  std::unique_ptr<char[]>& bytes = lent ? lent->Bytes : ownBytes;
  size_t& capacity = lent ? lent->Capacity : ownCapacity;
  const auto reserve = [&](size_t Wanted, size_t Keep) {
    if (Wanted <= capacity) return;
    std::unique_ptr<char[]> larger(new char[Wanted]);
    if (Keep > 0) std::memcpy(larger.get(), bytes.get(), Keep);
    bytes = std::move(larger);
    capacity = Wanted;
  };
  // One byte more than the size, so that the end of the file is seen in the first reads.
  reserve(static_cast<size_t>(st.st_size) + 1, 0);
  size_t size = 0;
  for (;;) {
    if (size == capacity) reserve(capacity * 2, size);
    const ssize_t n = ::read(file.Fd, bytes.get() + size, capacity - size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseReadError(FileName, SystemErrorText(errno));
    }
    size += static_cast<size_t>(n);
  }
  // Pure ASCII, the common case: widened into the caller's string, reusing its memory.
  Code.resize(static_cast<qsizetype>(size));
  if (WidenAscii(reinterpret_cast<const unsigned char*>(bytes.get()), size, reinterpret_cast<char16_t*>(Code.data())))
    return;
  Code = DecodeTextFileBytes(QByteArray::fromRawData(bytes.get(), static_cast<qsizetype>(size)));
}

namespace {

// The buffer each thread lends; a plain pointer, so that a thread keeps nothing to destroy.
thread_local TFileReadBuffer* LentReadBuffer = nullptr;

}  // namespace

TFileReadBuffer::TFileReadBuffer() : FPrevious(LentReadBuffer) { LentReadBuffer = this; }

TFileReadBuffer::~TFileReadBuffer() { LentReadBuffer = FPrevious; }

TFileReadBuffer* TFileReadBuffer::Current() { return LentReadBuffer; }

std::shared_ptr<ISourceIndexerServices> IndexerServices() {
  std::shared_ptr<ISourceIndexerServices>& services = InstalledServices();
  if (!services) services = std::make_shared<TNullIndexerServices>();
  return services;
}

void SetIndexerServices(std::shared_ptr<ISourceIndexerServices> Value) { InstalledServices() = std::move(Value); }

std::shared_ptr<ISourceIndexerInterface> SourceIndexerInterface() {
  std::shared_ptr<ISourceIndexerInterface>& indexer = InstalledIndexerInterface();
  if (!indexer) indexer = std::make_shared<TNullIndexerInterface>();
  return indexer;
}

void SetSourceIndexerInterface(std::shared_ptr<ISourceIndexerInterface> Value) {
  InstalledIndexerInterface() = std::move(Value);
}

}  // namespace kyx
