// A user's file is written only through the shared writer (TFileReplacement,
// Platform/Rtl/FileReplacement.h), which checks every write and the final flush, keeps the old
// file when one fails and keeps the file's owner, group, links and attributes. Every other way
// of writing a file is flagged in the sources of the product: QSaveFile (whose commit reports
// success after a failed final flush), QFile::copy and renames onto a file, the standard
// streams and fopen for writing, QFile opened for writing, the system's open for writing. The
// few legitimate exceptions are listed below, each with its reason; an entry that no longer
// matches anything fails too, so that the list stays short.
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <vector>

namespace {

struct TWritePattern {
  const char* Name;
  QRegularExpression Use;
};

struct TAllowed {
  const char* File;     // below the source root
  const char* Pattern;  // TWritePattern::Name
  const char* Reason;
};

const std::vector<TWritePattern>& WritePatterns() {
  static const std::vector<TWritePattern> patterns = {
      {"QSaveFile", QRegularExpression(QStringLiteral("\\bQSaveFile\\b"))},
      {"copy onto a file", QRegularExpression(QStringLiteral("\\bQFile::copy\\s*\\(|std::filesystem::copy(_file)?\\s*\\("))},
      {"rename onto a file",
       QRegularExpression(QStringLiteral("\\bQFile::rename\\s*\\(|[.>]rename\\s*\\(|(?<![\\w.>])(::)?rename(at2?)?\\s*\\(|"
                                         "std::filesystem::rename"))},
      {"standard file stream", QRegularExpression(QStringLiteral("\\b(std::)?(o?fstream|basic_o?fstream)\\b"))},
      {"fopen for writing", QRegularExpression(QStringLiteral("\\bf(re)?open\\s*\\([^;]*\"[^\"]*[wa+][^\"]*\""))},
      {"QFile opened for writing",
       QRegularExpression(QStringLiteral("\\b(QIODevice|QFile|QFileDevice)::(WriteOnly|ReadWrite|Truncate|Append|NewOnly)\\b"))},
      {"system open for writing",
       QRegularExpression(QStringLiteral("\\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)\\b|\\bcreat\\s*\\(|\\bmko?stemps?\\s*\\("))},
      {"QSettings", QRegularExpression(QStringLiteral("\\bQSettings\\b"))},
  };
  return patterns;
}

// Reviewed exceptions.
const std::vector<TAllowed> Allowed = {
    {"src/Platform/Rtl/FileReplacement.cpp", "system open for writing",
     "the shared writer: its temporary file, its backup and the file it writes in place"},
    {"src/Platform/Rtl/FileReplacement.cpp", "QFile opened for writing", "the shared writer opens its temporary file"},
    {"src/Platform/Rtl/FileReplacement.cpp", "rename onto a file", "the shared writer renames its temporary file"},
    {"src/World/LogStrms.cpp", "QFile opened for writing", "the log stream appends to its own log file"},
    {"src/World/BufTextF.cpp", "QFile opened for writing",
     "tmOpenWrite and tmAppend write into an existing file by their definition (tmCreate goes through the writer)"},
};

TEST(WholeFileWrites, UsersFilesAreWrittenOnlyThroughTheSharedWriter) {
  const QString root = QString::fromUtf8(kyx::test::paths::SourceDir) + u'/';
  QStringList found;
  QSet<int> used;
  int scanned = 0;
  for (const char* folder : {"src", "programs"}) {
    QDirIterator it(root + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString name = it.next();
      const QString relative = name.mid(root.size());
      QFile file(name);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
      ++scanned;
      const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString code = lines[i].section(QStringLiteral("//"), 0, 0);  // comments may name them
        for (const TWritePattern& pattern : WritePatterns()) {
          if (!pattern.Use.match(code).hasMatch()) continue;
          bool allowed = false;
          for (size_t a = 0; a < Allowed.size(); ++a) {
            if (relative == QLatin1String(Allowed[a].File) && qstrcmp(pattern.Name, Allowed[a].Pattern) == 0) {
              allowed = true;
              used.insert(static_cast<int>(a));
            }
          }
          if (!allowed)
            found << QStringLiteral("%1:%2: %3: %4").arg(relative).arg(i + 1).arg(QLatin1String(pattern.Name), code.trimmed());
        }
      }
    }
  }
  ASSERT_GT(scanned, 100) << "the sources were not found below " << root.toStdString();
  EXPECT_TRUE(found.isEmpty()) << "write users' files through TFileReplacement (Platform/Rtl/FileReplacement.h), or add a "
                                  "reviewed exception with its reason:\n"
                               << found.join(u'\n').toStdString();
  for (size_t a = 0; a < Allowed.size(); ++a)
    EXPECT_TRUE(used.contains(static_cast<int>(a)))
        << "the exception for " << Allowed[a].Pattern << " in " << Allowed[a].File << " matches nothing: remove it";
}

// The patterns find what they are meant to find, and not the names that merely look alike.
TEST(WholeFileWrites, ThePatternsTellWritesFromLookalikes) {
  struct TCase {
    const char* Code;
    const char* Pattern;  // nullptr: no pattern matches
  };
  const TCase cases[] = {
      {"QSaveFile file(name);", "QSaveFile"},
      {"if (!QFile::copy(file, backup))", "copy onto a file"},
      {"std::filesystem::copy_file(a, b);", "copy onto a file"},
      {"QFile::rename(temp, name);", "rename onto a file"},
      {"file.rename(name);", "rename onto a file"},
      {"::rename(a, b)", "rename onto a file"},
      {"std::ofstream out(path);", "standard file stream"},
      {"FILE* f = fopen(name, \"wb\");", "fopen for writing"},
      {"f.open(QIODevice::WriteOnly | QIODevice::Truncate)", "QFile opened for writing"},
      {"int fd = ::open(name, O_WRONLY | O_CREAT, 0644);", "system open for writing"},
      {"FILE* f = fopen(name, \"rb\");", nullptr},
      {"f.open(QIODevice::ReadOnly)", nullptr},
      {"::open(name, O_RDONLY | O_NONBLOCK)", nullptr},
      {"P->Directive(prWriteOnly)", nullptr},
      {"Editor->Rename(Item, NewName);", nullptr},
      {"Image.copy()", nullptr},
  };
  for (const TCase& c : cases) {
    QStringList matched;
    for (const TWritePattern& pattern : WritePatterns())
      if (pattern.Use.match(QLatin1String(c.Code)).hasMatch()) matched << QLatin1String(pattern.Name);
    EXPECT_EQ(matched, c.Pattern ? QStringList{QLatin1String(c.Pattern)} : QStringList()) << c.Code;
  }
}

}  // namespace
