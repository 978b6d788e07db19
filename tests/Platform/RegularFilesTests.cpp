// Reading and replacing files only when they are regular files: FIFOs, devices, sockets,
// folders and the streams of the process are refused, and nothing is left behind.
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace kyx;
using kyx::test::TFileKind;

namespace {

// A folder with one name of every kind.
class RegularFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    FRegular = FDir.Write(QStringLiteral("kinds/unit.pas"), "unit U;");
    FKinds = FDir.File(QStringLiteral("kinds"));
    FFifo = Name(QStringLiteral("fifo"));
    ASSERT_TRUE(test::MakeFifo(FFifo));
    FSocket = Name(QStringLiteral("socket"));
    ASSERT_TRUE(test::MakeSocket(FSocket));
    FFolder = Name(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(FFolder));
    FLinkToRegular = Name(QStringLiteral("link-to-unit"));
    ASSERT_TRUE(QFile::link(FRegular, FLinkToRegular));
    FLinkToFifo = Name(QStringLiteral("link-to-fifo"));
    ASSERT_TRUE(QFile::link(FFifo, FLinkToFifo));
  }

  QString Name(const QString& Leaf) const { return FKinds + u'/' + Leaf; }

  test::TempDir FDir;
  QString FKinds, FRegular, FFifo, FSocket, FFolder, FLinkToRegular, FLinkToFifo;
};

}  // namespace

TEST_F(RegularFilesTest, OnlyRegularFilesAreOpenedForReading) {
  struct TCase {
    QString Name;
    bool Regular;
    QString Reason;  // the reason of the refusal; the file's text when it is read
  };
  const QList<TCase> cases = {
      {FRegular, true, QStringLiteral("unit U;")},
      {FLinkToRegular, true, QStringLiteral("unit U;")},
      {FFifo, false, QStringLiteral("Not a regular file")},
      {FLinkToFifo, false, QStringLiteral("Not a regular file")},
      {FSocket, false, QStringLiteral("Not a regular file")},
      {QStringLiteral("/dev/null"), false, QStringLiteral("Not a regular file")},
      {FFolder, false, QStringLiteral("It is a folder.")},
      {Name(QStringLiteral("missing.pas")), false, QStringLiteral("No such file or directory")},
      {QString(), false, QStringLiteral("No such file or directory")},
  };
  const test::TFifoWatch watch({FFifo});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    EXPECT_EQ(IsRegularFile(c.Name), c.Regular);
    QFile file;
    QString error;
    EXPECT_EQ(OpenRegularFile(file, c.Name, error), c.Regular);
    if (c.Regular) {
      EXPECT_EQ(QString::fromUtf8(file.readAll()), c.Reason);
      EXPECT_TRUE(error.isEmpty());
    } else {
      EXPECT_EQ(error, c.Reason);
      EXPECT_FALSE(file.isOpen());
    }
    QString fdError;
    const int fd = OpenRegularFileDescriptor(c.Name, fdError);
    EXPECT_EQ(fd >= 0, c.Regular);
    if (fd >= 0) {
      ::close(fd);
    } else {
      EXPECT_EQ(fdError, c.Reason);
    }
  }
  EXPECT_FALSE(watch.ReaderSeen()) << "a FIFO was opened for reading";
  EXPECT_EQ(test::KindOf(FFifo), TFileKind::Fifo);
}

// A target that is no regular file is refused before anything is made: the node stays what it
// was and the folder holds no new file.
TEST_F(RegularFilesTest, AReplacementRefusesWhatIsNoRegularFile) {
  struct TCase {
    QString Name;
    TFileKind Kind;  // of the name, links not followed
    QString Reason;
  };
  QList<TCase> cases = {
      {FFifo, TFileKind::Fifo, QStringLiteral("Not a regular file")},
      {FLinkToFifo, TFileKind::Link, QStringLiteral("Not a regular file")},
      {FSocket, TFileKind::Socket, QStringLiteral("Not a regular file")},
      {FFolder, TFileKind::Folder, QStringLiteral("It is a folder.")},
  };
  const QString device = Name(QStringLiteral("null-device"));
  if (test::MakeNullDevice(device)) cases.append({device, TFileKind::CharDevice, QStringLiteral("Not a regular file")});
  // A stream of the process, here a regular file open as a descriptor: renaming over its file
  // would throw away what it held.
  const QString streamFile = FDir.Write(QStringLiteral("stream.txt"), "kept");
  const int streamFd = ::open(QFile::encodeName(streamFile).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(streamFd, 0);
  const QString stream = QStringLiteral("/proc/self/fd/%1").arg(streamFd);
  const QString streamLink = Name(QStringLiteral("stdout-like"));
  ASSERT_TRUE(QFile::link(stream, streamLink));
  for (const QString& name : {stream, streamLink})
    cases.append({name, test::KindOf(name), QStringLiteral("Not a regular file: it stands for a stream of the process")});

  const QStringList before = test::FolderEntries(FKinds);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TFileReplacement file(c.Name);
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.Reason(), c.Reason);
    EXPECT_FALSE(file.isOpen());
    try {
      ReplaceFileBytes(c.Name, "replaced");
      ADD_FAILURE() << "no error";
    } catch (const EFileStreamError& E) {
      EXPECT_EQ(E.Message(), Format(u"Cannot create file \"%s\". %s", {c.Name, c.Reason}));
    }
    EXPECT_EQ(test::KindOf(c.Name), c.Kind);
    EXPECT_EQ(test::FolderEntries(FKinds), before);
  }
  ::close(streamFd);
  EXPECT_EQ(FDir.Read(QStringLiteral("stream.txt")), QByteArray("kept"));
  EXPECT_EQ(test::FolderEntries(FDir.Path()), (QStringList{QStringLiteral("kinds"), QStringLiteral("stream.txt")}));
}

TEST_F(RegularFilesTest, ARegularOrMissingTargetIsReplacedWhole) {
  for (const QString& name : {FRegular, FLinkToRegular, Name(QStringLiteral("new.pas"))}) {
    SCOPED_TRACE(name.toStdString());
    ReplaceFileBytes(name, "unit New;");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("unit New;"));
  }
  // The link still leads to the file it named.
  EXPECT_EQ(test::KindOf(FLinkToRegular), TFileKind::Link);
  EXPECT_EQ(test::FolderEntries(FKinds).size(), 7);  // the kinds of SetUp and new.pas
}

TEST_F(RegularFilesTest, AFailedReplacementLeavesTheFolderAsItWas) {
  // A folder that does not exist cannot take the temporary file.
  const QString name = Name(QStringLiteral("no-such-folder/out.txt"));
  const QStringList before = test::FolderEntries(FKinds);
  EXPECT_THROW(ReplaceFileBytes(name, "x"), EFileStreamError);
  EXPECT_EQ(test::FolderEntries(FKinds), before);
}
