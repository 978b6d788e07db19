// Files are replaced as a whole only through the shared writer (TFileReplacement), which
// checks every write and the final flush and keeps the old file when one fails: QSaveFile,
// whose commit reports success after a failed final flush, is used nowhere else.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

TEST(WholeFileWrites, NoSourceUsesQSaveFile) {
  const QRegularExpression use(QStringLiteral("\\bQSaveFile\\b"));
  QStringList found;
  for (const char* folder : {"src", "programs"}) {
    QDirIterator it(QStringLiteral(KYX_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString name = it.next();
      QFile file(name);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
      const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString code = lines[i].section(QStringLiteral("//"), 0, 0);  // comments may name it
        if (use.match(code).hasMatch()) found << QStringLiteral("%1:%2").arg(name).arg(i + 1);
      }
    }
  }
  EXPECT_TRUE(found.isEmpty()) << "use TFileReplacement (Platform/Rtl/RegularFiles.h) in place of QSaveFile:\n"
                               << found.join(u'\n').toStdString();
}

}  // namespace
