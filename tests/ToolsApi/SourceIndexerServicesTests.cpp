// The source indexer's host services: the installed object and the null host's file reading.
#include "ToolsApi/SourceIndexerServices.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QStringList>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>
#include <sys/stat.h>

namespace kyx {
namespace {

using test::TempDir;

TEST(SourceIndexerServices, NullObjectUntilOneIsInstalled) {
  SetIndexerServices(nullptr);
  const auto first = IndexerServices();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->HostType(), siNullHost);
  EXPECT_EQ(IndexerServices(), first);  // kept
  auto own = std::make_shared<TNullIndexerServices>();
  SetIndexerServices(own);
  EXPECT_EQ(IndexerServices(), own);
  SetIndexerServices(nullptr);
  EXPECT_NE(IndexerServices(), own);
  EXPECT_EQ(IndexerServices()->HostType(), siNullHost);
}

// An indexer window that is not the null one.
class TInstalledIndexerInterface : public TNullIndexerInterface {
public:
  bool IsNull() override { return false; }
};

TEST(SourceIndexerServices, NullIndexerInterfaceIsOneObjectUntilOneIsInstalled) {
  SetSourceIndexerInterface(nullptr);
  const auto first = SourceIndexerInterface();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsNull());
  EXPECT_EQ(SourceIndexerInterface(), first);
  auto own = std::make_shared<TInstalledIndexerInterface>();
  SetSourceIndexerInterface(own);
  EXPECT_EQ(SourceIndexerInterface(), own);
  EXPECT_FALSE(SourceIndexerInterface()->IsNull());
  SetSourceIndexerInterface(nullptr);
  EXPECT_NE(SourceIndexerInterface(), own);
  EXPECT_TRUE(SourceIndexerInterface()->IsNull());
}

TEST(SourceIndexerServices, NullHostAnswers) {
  TempDir dir;
  const QString file = dir.Write("a.pas", "x");
  TNullIndexerServices host;
  EXPECT_FALSE(host.Available());
  EXPECT_FALSE(host.FocusEditor());
  EXPECT_TRUE(host.GetCurModuleName().isEmpty());
  EXPECT_TRUE(host.WordAtCursor().isEmpty());
  EXPECT_TRUE(host.FileExists(file));
  EXPECT_FALSE(host.FileExists(dir.Path()));
  EXPECT_FALSE(host.FileExists(dir.Path() + "/missing.pas"));
  TStringList list;
  host.GetIDEPaths(TIndexerIDEPaths{iipLibrary}, list);
  host.GetProjectFiles(list, ipfProjectGroup);
  EXPECT_EQ(list.Count(), 0);
}

TEST(SourceIndexerServices, NullHostReadsRegularFilesOnly) {
  TempDir dir;
  TNullIndexerServices host;
  QString code;
  host.GetFileCode(dir.Write("utf8.pas", "\xEF\xBB\xBFunit \xC3\x84;"), code);
  EXPECT_EQ(code, QStringLiteral("unit \u00C4;"));
  host.GetFileCode(dir.Write("ansi.pas", "x := '\xE9';"), code);
  EXPECT_EQ(code, QStringLiteral("x := '\u00E9';"));
  ASSERT_TRUE(QFile::link(dir.Path() + "/utf8.pas", dir.Path() + "/link.pas"));
  host.GetFileCode(dir.Path() + "/link.pas", code);
  EXPECT_EQ(code, QStringLiteral("unit \u00C4;"));

  // A FIFO would block a plain read for ever; it is refused at once, like a folder or a
  // missing file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.Path() + "/pipe.pas").constData(), 0600), 0);
  for (const QString& name : {dir.Path() + "/pipe.pas", dir.Path(), dir.Path() + "/missing.pas"}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_THROW(host.GetFileCode(name, code), EInOutError);
  }
}

// The reader keeps the buffer its thread lends from file to file and widens ASCII text in
// blocks: files of every length around the block size, a non-ASCII character at the edges of a
// block, and a short file after a long one (nothing of the long one may show).
TEST(SourceIndexerServices, NullHostReadsFilesOneAfterTheOther) {
  TempDir dir;
  TNullIndexerServices host;
  TFileReadBuffer buffer;
  const auto ascii = [](int Length) {
    QByteArray text;
    for (int i = 0; i < Length; ++i) text.append(static_cast<char>('a' + i % 26));
    return text;
  };
  // UTF-8 "é" put at a position of an ASCII text.
  const auto withAccent = [&](int Length, int At) {
    QByteArray text = ascii(Length);
    text.replace(At, 1, "\xC3\xA9");
    return text;
  };
  const QByteArray texts[] = {ascii(100000), ascii(0),  ascii(1),  ascii(15),          ascii(16),
                              ascii(17),     ascii(33), ascii(70000), withAccent(40, 0), withAccent(40, 15),
                              withAccent(40, 16), withAccent(40, 39), ascii(5)};
  QString code = QStringLiteral("left over from before");
  int n = 0;
  for (const QByteArray& text : texts) {
    SCOPED_TRACE(n);
    host.GetFileCode(dir.Write(QStringLiteral("f%1.pas").arg(n++), text), code);
    EXPECT_EQ(code, QString::fromUtf8(text));
  }
  // The first file made it large enough for all the others.
  EXPECT_EQ(buffer.Capacity, size_t(100001));
}

// A buffer is lent while it lives, the last one made first; without one a read keeps nothing.
TEST(SourceIndexerServices, ReadBuffersAreLentPerThreadWhileTheyLive) {
  TempDir dir;
  const QString file = dir.Write("a.pas", QByteArray(300, 'a'));
  TNullIndexerServices host;
  QString code;
  EXPECT_EQ(TFileReadBuffer::Current(), nullptr);
  host.GetFileCode(file, code);
  EXPECT_EQ(code, QString(300, u'a'));
  {
    TFileReadBuffer outer;
    EXPECT_EQ(TFileReadBuffer::Current(), &outer);
    {
      TFileReadBuffer inner;
      EXPECT_EQ(TFileReadBuffer::Current(), &inner);
      host.GetFileCode(file, code);
      EXPECT_EQ(inner.Capacity, size_t(301));
      // Another thread has none of this one's.
      std::thread([] { EXPECT_EQ(TFileReadBuffer::Current(), nullptr); }).join();
    }
    EXPECT_EQ(TFileReadBuffer::Current(), &outer);
    EXPECT_EQ(outer.Capacity, size_t(0));
  }
  EXPECT_EQ(TFileReadBuffer::Current(), nullptr);
}

}  // namespace
// Several threads reading through one host at once (a scan on its worker while the main thread
// shows a file): each gets its own file's text, with a buffer of its own thread or without.
TEST(SourceIndexerServices, NullHostReadsOnSeveralThreadsAtOnce) {
  TempDir dir;
  TNullIndexerServices host;
  constexpr int Threads = 4;
  QStringList names;
  QList<QByteArray> texts;
  for (int i = 0; i < Threads; ++i) {
    texts << QByteArray(1000 * (i + 1) * (i + 1), static_cast<char>('a' + i));
    names << dir.Write(QStringLiteral("t%1.pas").arg(i), texts.last());
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < Threads; ++i)
    readers.emplace_back([&, i] {
      std::optional<TFileReadBuffer> buffer;
      if (i % 2 == 0) buffer.emplace();
      QString code;
      for (int round = 0; round < 200; ++round) {
        host.GetFileCode(names[i], code);
        if (code != QString::fromLatin1(texts[i])) ++wrong;
      }
    });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace kyx
