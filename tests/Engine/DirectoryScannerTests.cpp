#include "Engine/DirectoryScanner.h"

#include "Platform/Rtl/SysUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace kyx;
using kyx::test::TempDir;

namespace {

void MakeLink(const QString& Target, const QString& Link) {
  ASSERT_EQ(::symlink(QFile::encodeName(Target).constData(), QFile::encodeName(Link).constData()), 0);
}

// The tree every case walks:
//   tree/.git/config.pas        a dot-folder: never entered
//   tree/broken.pas -> missing  a broken link: no file
//   tree/f.pas                  a FIFO: no file (reading it would block)
//   tree/link.pas -> Unit1.PAS  a link to a file
//   tree/sub/A.pas              read-only
//   tree/sub/B.pas
//   tree/sub/up -> ..           a link back to tree: reported, not entered again
//   tree/sublink -> sub         a link to another folder: walked
//   tree/Unit1.PAS
//   tree/Unit1.pas.bak
class DirectoryScannerTree : public ::testing::Test {
protected:
  void SetUp() override {
    Root = Dir.File(QStringLiteral("tree"));
    Dir.Write(QStringLiteral("tree/.git/config.pas"), "x");
    Dir.Write(QStringLiteral("tree/Unit1.PAS"), "unit Unit1;");
    Dir.Write(QStringLiteral("tree/Unit1.pas.bak"), "unit Unit1;");
    Dir.Write(QStringLiteral("tree/sub/A.pas"), "unit A;");
    Dir.Write(QStringLiteral("tree/sub/B.pas"), "unit B;");
    ASSERT_EQ(::chmod(QFile::encodeName(Root + "/sub/A.pas").constData(), 0444), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Root + "/f.pas").constData(), 0644), 0);
    MakeLink(QStringLiteral("missing.pas"), Root + "/broken.pas");
    MakeLink(QStringLiteral("Unit1.PAS"), Root + "/link.pas");
    MakeLink(QStringLiteral(".."), Root + "/sub/up");
    MakeLink(QStringLiteral("sub"), Root + "/sublink");
  }

  // "D path attr" and "F path attr" for each report, paths relative to the tree, the
  // attributes in hexadecimal.
  QStringList Walk(TDirectoryScanner& Scanner) { return WalkFrom(Scanner, Root); }
  QStringList WalkFrom(TDirectoryScanner& Scanner, const QString& Start) {
    QStringList events;
    auto record = [&events, this](QChar Kind) {
      return [&events, Kind, this](const QString& Path, int Attr, bool&) {
        events << QStringLiteral("%1 %2 %3").arg(Kind).arg(Relative(Path)).arg(Attr, 0, 16);
      };
    };
    if (!Scanner.OnEmitDir) Scanner.OnEmitDir = record(u'D');
    if (!Scanner.OnEmitFile) Scanner.OnEmitFile = record(u'F');
    Scanner.ScanDirectory(Start);
    return events;
  }

  QString Relative(const QString& Path) const {
    return Path.startsWith(Root + "/") ? Path.mid(Root.size() + 1) : QStringLiteral("<outside> ") + Path;
  }

  TempDir Dir;
  QString Root;
};

}  // namespace

TEST_F(DirectoryScannerTree, WalksDepthFirstInNameOrder) {
  struct TCase {
    const char* Name;
    QString ExtFilter;
    QStringList Expected;
  };
  const QStringList withPas = {
      "F link.pas 420", "D sub 10",      "F sub/A.pas 21",     "F sub/B.pas 20",     "D sub/up 410",
      "D sublink 410",  "F sublink/A.pas 21", "F sublink/B.pas 20", "D sublink/up 410", "F Unit1.PAS 20",
  };
  QStringList all = withPas;
  all << "F Unit1.pas.bak 20";
  const TCase cases[] = {
      {"filter .pas", QStringLiteral(".pas"), withPas},
      {"filter in capitals", QStringLiteral(".PAS"), withPas},
      {"no filter", QString(), all},
      {"other extension", QStringLiteral(".bak"),
       {"D sub 10", "D sub/up 410", "D sublink 410", "D sublink/up 410", "F Unit1.pas.bak 20"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDirectoryScanner scanner;
    scanner.SetExtFilter(c.ExtFilter);
    EXPECT_EQ(Walk(scanner), c.Expected);
  }
}

TEST_F(DirectoryScannerTree, WithoutSubDirsFoldersAreNeitherReportedNorEntered) {
  TDirectoryScanner scanner;
  scanner.SetExtFilter(QStringLiteral(".pas"));
  scanner.SetIncludeSubDirs(false);
  int skipQuestions = 0;
  scanner.OnSkipSubDir = [&skipQuestions](const QString&, int, bool&) { ++skipQuestions; };
  EXPECT_EQ(Walk(scanner), (QStringList{"F link.pas 420", "F Unit1.PAS 20"}));
  EXPECT_EQ(skipQuestions, 0);
}

TEST_F(DirectoryScannerTree, TrailingDelimitersAreAccepted) {
  for (const QString& suffix : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("//")}) {
    SCOPED_TRACE(suffix.toStdString());
    TDirectoryScanner scanner;
    scanner.SetExtFilter(QStringLiteral(".pas"));
    scanner.SetIncludeSubDirs(false);
    EXPECT_EQ(WalkFrom(scanner, Root + suffix), (QStringList{"F link.pas 420", "F Unit1.PAS 20"}));
  }
}

// Cancel ends the listing of its own folder only; a cancelled folder is not entered.
TEST_F(DirectoryScannerTree, CancelEndsOnlyItsOwnFolder) {
  struct TCase {
    const char* Name;
    QChar Kind;       // where Cancel is answered
    QString AtPath;   // relative path that answers Cancel
    QStringList Expected;
  };
  const TCase cases[] = {
      {"file in a sub-folder", u'F', QStringLiteral("sub/A.pas"),
       {"F link.pas 420", "D sub 10", "F sub/A.pas 21", "D sublink 410", "F sublink/A.pas 21", "F sublink/B.pas 20",
        "D sublink/up 410", "F Unit1.PAS 20"}},
      {"folder", u'D', QStringLiteral("sub"), {"F link.pas 420", "D sub 10"}},
      {"file of the root", u'F', QStringLiteral("link.pas"), {"F link.pas 420"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDirectoryScanner scanner;
    scanner.SetExtFilter(QStringLiteral(".pas"));
    QStringList events;
    auto handler = [&, this](QChar Kind) {
      return [&, Kind, this](const QString& Path, int Attr, bool& Cancel) {
        EXPECT_FALSE(Cancel);
        events << QStringLiteral("%1 %2 %3").arg(Kind).arg(Relative(Path)).arg(Attr, 0, 16);
        if (Kind == c.Kind && Relative(Path) == c.AtPath) Cancel = true;
      };
    };
    scanner.OnEmitDir = handler(u'D');
    scanner.OnEmitFile = handler(u'F');
    Walk(scanner);
    EXPECT_EQ(events, c.Expected);
  }
}

TEST_F(DirectoryScannerTree, SkipStillReportsTheFolderFirst) {
  TDirectoryScanner scanner;
  scanner.SetExtFilter(QStringLiteral(".pas"));
  QStringList asked;
  scanner.OnSkipSubDir = [&asked, this](const QString& Path, int Attr, bool& Skip) {
    EXPECT_FALSE(Skip);
    asked << QStringLiteral("%1 %2").arg(Relative(Path)).arg(Attr, 0, 16);
    Skip = Relative(Path) == u"sublink";
  };
  EXPECT_EQ(Walk(scanner), (QStringList{"F link.pas 420", "D sub 10", "F sub/A.pas 21", "F sub/B.pas 20",
                                        "D sub/up 410", "D sublink 410", "F Unit1.PAS 20"}));
  // A folder already being walked is not entered again, so it is not asked about.
  EXPECT_EQ(asked, (QStringList{"sub 10", "sublink 410"}));
}

// An exception from a callback reaches the caller, and the listings are closed.
TEST_F(DirectoryScannerTree, CallbackExceptionPropagates) {
  const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(); };
  const auto before = openFiles();
  TDirectoryScanner scanner;
  scanner.OnEmitFile = [](const QString& Path, int, bool&) {
    if (Path.endsWith(u"sub/B.pas")) throw EAbort(QStringLiteral("stop"));
  };
  EXPECT_THROW(scanner.ScanDirectory(Root), EAbort);
  EXPECT_EQ(openFiles(), before);
}

TEST_F(DirectoryScannerTree, MissingCallbacksGoOn) {
  TDirectoryScanner scanner;
  EXPECT_NO_THROW(scanner.ScanDirectory(Root));
}

// Folders that cannot be walked report nothing and raise nothing.
TEST_F(DirectoryScannerTree, NothingToWalk) {
  const QStringList starts = {
      QString(), Root + "/missing", Root + "/Unit1.PAS", Root + "/f.pas", Root + "/broken.pas", Root + "/Unit1.PAS/x",
  };
  for (const QString& start : starts) {
    SCOPED_TRACE(start.toStdString());
    TDirectoryScanner scanner;
    EXPECT_EQ(WalkFrom(scanner, start), QStringList());
  }
}

// A folder the walker may not list: the root reports nothing, a sub-folder is reported but
// yields nothing, and the walk goes on. The superuser may list any folder, so under it the
// walk runs in a child process that has given up its rights.
TEST_F(DirectoryScannerTree, UnreadableFolders) {
  Dir.Write(QStringLiteral("tree/locked/x.pas"), "x");
  const QByteArray locked = QFile::encodeName(Root + "/locked");
  ASSERT_EQ(::chmod(locked.constData(), 0), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(Dir.Path()).constData(), 0755), 0);
  const auto walk = [this] {
    TDirectoryScanner scanner;
    scanner.SetExtFilter(QStringLiteral(".pas"));
    const QStringList inLocked = WalkFrom(scanner, Root + "/locked");
    TDirectoryScanner top;
    top.SetExtFilter(QStringLiteral(".pas"));
    top.OnSkipSubDir = [](const QString& Path, int, bool& Skip) { Skip = Path.contains(u"sub"); };
    const QStringList inTree = WalkFrom(top, Root);
    return inLocked.isEmpty() &&
           inTree == QStringList{"F link.pas 420", "D locked 11", "D sub 10", "D sublink 410", "F Unit1.PAS 20"};
  };
  bool ok = false;
  if (::geteuid() != 0) {
    ok = walk();
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
      ::_exit(dropped && walk() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ::chmod(locked.constData(), 0755);
  EXPECT_TRUE(ok);
}

// Two folders linking to each other: each is entered once through the other's link, and the
// walk ends.
TEST(DirectoryScanner, MutualLinksEnd) {
  TempDir dir;
  dir.Write(QStringLiteral("a/x.pas"), "x");
  dir.Write(QStringLiteral("b/y.pas"), "y");
  MakeLink(QStringLiteral("../b"), dir.Path() + "/a/toB");
  MakeLink(QStringLiteral("../a"), dir.Path() + "/b/toA");
  TDirectoryScanner scanner;
  QStringList events;
  const int rootLength = dir.Path().size() + 1;
  scanner.OnEmitDir = [&](const QString& Path, int, bool&) { events << "D " + Path.mid(rootLength); };
  scanner.OnEmitFile = [&](const QString& Path, int, bool&) { events << "F " + Path.mid(rootLength); };
  scanner.ScanDirectory(dir.Path());
  EXPECT_EQ(events, (QStringList{"D a", "D a/toB", "D a/toB/toA", "F a/toB/y.pas", "F a/x.pas", "D b", "D b/toA",
                                 "D b/toA/toB", "F b/toA/x.pas", "F b/y.pas"}));
}
