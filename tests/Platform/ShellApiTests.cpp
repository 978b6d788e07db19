#include "Platform/Windows/ShellApi.h"

#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace kyx;
using namespace kyx::test;

namespace {

// Puts a folder of its own first on PATH while it lives, holding a stand-in "xdg-open" that
// writes its arguments, one a line, to a file (or no "xdg-open" at all).
class TFakeDesktop {
public:
  explicit TFakeDesktop(bool WithOpener) : FOldPath(qgetenv("PATH")) {
    if (WithOpener) {
      const QString script = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"") +
                             FDir.File(QStringLiteral("args.tmp")) + QStringLiteral("\"\nmv \"") +
                             FDir.File(QStringLiteral("args.tmp")) + QStringLiteral("\" \"") + ArgsFile() +
                             QStringLiteral("\"\n");
      const QString opener = FDir.Write(QStringLiteral("bin/xdg-open"), script.toUtf8());
      QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
      QDir(FDir.Path()).mkpath(QStringLiteral("bin"));
    }
    // The fake's folder first (the script's shell tools after it), or the empty folder alone:
    // the real opener is never started.
    QString path = FDir.File(QStringLiteral("bin"));
    if (WithOpener) path += QStringLiteral(":/bin:/usr/bin");
    qputenv("PATH", path.toUtf8());
  }
  ~TFakeDesktop() { qputenv("PATH", FOldPath); }
  QString ArgsFile() const { return FDir.File(QStringLiteral("args.txt")); }
  // The arguments the opener was started with (waits until it has written them).
  QStringList Arguments() const {
    for (int i = 0; i < 1000 && !QFile::exists(ArgsFile()); ++i) QThread::msleep(10);
    QFile f(ArgsFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  const TempDir& Dir() const { return FDir; }

private:
  TempDir FDir;
  QByteArray FOldPath;
};

TEST(ShellOpen, DefaultAnswersForMissingTargets) {
  TFakeDesktop desktop(true);
  const TempDir dir;
  EXPECT_EQ(DefaultShellOpen(dir.File(QStringLiteral("missing.txt"))), SE_ERR_FNF);
  EXPECT_EQ(DefaultShellOpen(dir.Path() + QStringLiteral("/no folder/missing.txt")), SE_ERR_PNF);
  EXPECT_EQ(DefaultShellOpen(QString()), SE_ERR_FNF);
  EXPECT_EQ(DefaultShellOpen(QStringLiteral("   ")), SE_ERR_FNF);
  EXPECT_EQ(DefaultShellOpen(QStringLiteral("file:///no/such/folder/x.txt")), SE_ERR_PNF);
  EXPECT_FALSE(QFile::exists(desktop.ArgsFile())) << "nothing missing is handed to the desktop";
}

TEST(ShellOpen, DefaultHandsAnExistingFileToTheOpenerAsOneArgument) {
  TFakeDesktop desktop(true);
  // A name a shell would expand or split: it must arrive unchanged.
  const QString file = desktop.Dir().Write(QStringLiteral("a $(touch x) 'b' \"c\";.txt"), "text");
  EXPECT_GT(DefaultShellOpen(file), 32);
  EXPECT_EQ(desktop.Arguments(), QStringList{file});
  EXPECT_FALSE(QFile::exists(desktop.Dir().File(QStringLiteral("x"))));
}

TEST(ShellOpen, DefaultTakesRelativeNamesFromTheCurrentFolder) {
  TFakeDesktop desktop(true);
  const QString old = QDir::currentPath();
  desktop.Dir().Write(QStringLiteral("-n.txt"), "text");
  ASSERT_TRUE(QDir::setCurrent(desktop.Dir().Path()));
  const int code = DefaultShellOpen(QStringLiteral("-n.txt"));
  QDir::setCurrent(old);
  EXPECT_GT(code, 32);
  // An absolute name: never taken for an option of the opener.
  EXPECT_EQ(desktop.Arguments(), QStringList{QDir(desktop.Dir().Path()).filePath(QStringLiteral("-n.txt"))});
}

TEST(ShellOpen, DefaultHandsUrlsOnEncoded) {
  TFakeDesktop desktop(true);
  EXPECT_GT(DefaultShellOpen(QStringLiteral("https://example.com/a b?q=1")), 32);
  EXPECT_EQ(desktop.Arguments(), QStringList{QStringLiteral("https://example.com/a%20b?q=1")});
}

TEST(ShellOpen, DefaultWithoutAnOpenerAnswersNoAssociation) {
  TFakeDesktop desktop(false);
  const QString file = desktop.Dir().Write(QStringLiteral("doc.txt"), "text");
  EXPECT_EQ(DefaultShellOpen(file), SE_ERR_NOASSOC);
  EXPECT_EQ(DefaultShellOpen(QStringLiteral("mailto:someone@example.com")), SE_ERR_NOASSOC);
}

TEST(ShellOpen, TheServiceGoesThroughTheInstalledProc) {
  {
    TShellOpenRecorder recorder;
    EXPECT_GT(ShellOpen(QStringLiteral("doc.txt")), 32);
    recorder.SetAnswer(SE_ERR_FNF);
    EXPECT_EQ(ShellOpen(QStringLiteral("https://example.com")), SE_ERR_FNF);
    EXPECT_EQ(recorder.Targets(), (QStringList{QStringLiteral("doc.txt"), QStringLiteral("https://example.com")}));
  }
  // The test program's own stand-in is back: nothing opens anything.
  EXPECT_EQ(ShellOpen(QStringLiteral("doc.txt")), SE_ERR_NOASSOC);
}

}  // namespace
