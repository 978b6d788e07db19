/*
 * Gives tests a folder whose writes can be made to fail for lack of space. The constructor tries
 * to mount a small tmpfs there; when that is skipped or refused, Fill injects write faults
 * instead. Tests therefore prepare their files first and call Fill afterwards, and the destructor
 * undoes whichever way was used.
 */
#include "support/FullDisk.h"

#include "Platform/Rtl/RegularFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kyx::test {

namespace {
const char* const CapacityVariable = "KYX_TEST_WRITE_CAPACITY";
}

TFullDisk::TFullDisk() {
  FPath = FDir.File(QStringLiteral("full"));
  QDir().mkpath(FPath);
  // KYX_TEST_FULL_DISK=inject runs the injected faults for a super-user too.
  if (::geteuid() == 0 && qEnvironmentVariable("KYX_TEST_FULL_DISK") != QStringLiteral("inject") &&
      ::mount("tmpfs", QFile::encodeName(FPath).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0)
    FMounted = true;
}

TFullDisk::~TFullDisk() {
  if (FInjected) {
    SetReplacementWriteCapacity(-1);
    qunsetenv(CapacityVariable);
  }
  // MNT_DETACH takes the mount out of the tree even while a file in it is still open.
  if (FMounted && ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH) != 0)
    ADD_FAILURE() << "cannot unmount " << FPath.toStdString() << ": " << std::strerror(errno);
}

QString TFullDisk::File(const QString& Name) const {
  const QString path = FPath + u'/' + Name;
  // Creates missing parent folders, so Name may hold a subfolder such as "a/b.txt".
  QDir().mkpath(QFileInfo(path).absolutePath());
  return path;
}

QString TFullDisk::Write(const QString& Name, const QByteArray& Bytes) const {
  const QString path = File(Name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  EXPECT_EQ(file.write(Bytes), Bytes.size());
  EXPECT_TRUE(file.flush());
  return path;
}

QByteArray TFullDisk::Read(const QString& Name) const {
  QFile file(FPath + u'/' + Name);
  // A file that can't be opened reads as empty, just like an empty one.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void TFullDisk::Fill() {
  if (!FMounted) {
    SetReplacementWriteCapacity(0);
    // Child processes started from now on inherit the variable; the call above reaches this
    // process alone.
    qputenv(CapacityVariable, "0");
    FInjected = true;
    return;
  }
  // Block by block, then byte by byte into the last one.
  const int fd = ::open(QFile::encodeName(FPath + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // On failure this assertion returns from Fill, which is why Fill must return void.
  ASSERT_GE(fd, 0);
  const QByteArray block(4096, 'f');
  while (::write(fd, block.constData(), block.size()) > 0) {
  }
  // Uses up whatever space was too small for a whole block, so not even one more byte fits.
  while (::write(fd, "f", 1) > 0) {
  }
  ::close(fd);
}

QString TFullDisk::Kind() const {
  return FMounted ? QStringLiteral("a full 64 KiB tmpfs") : QStringLiteral("injected write faults");
}

}  // namespace kyx::test
