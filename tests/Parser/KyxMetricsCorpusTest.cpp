// Live metrics over a real source tree: every unit of the Free Pascal run-time library parsed
// with the metrics handler installed (and every metric enabled). Free Pascal's own dialect
// gives parse errors, but no unit may raise, and every hint must be one of the handler's
// categories and lie on a line of the unit it was given for, and none may be given twice.
#include "KyxMetricsTestSupport.h"

#include "World/ClassEx.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace kyx::test {
namespace {

const QString RtlFolder = QStringLiteral("/usr/share/fpcsrc/3.2.2/rtl");

// The lines of a text as the tokenizer splits them (CR LF, CR or LF).
int CountLines(const QString& Text) {
  int lines = 1;
  const qsizetype n = Text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (Text[i] == u'\r') {
      ++lines;
      if (i + 1 < n && Text[i + 1] == u'\n') ++i;
    } else if (Text[i] == u'\n') {
      ++lines;
    }
  }
  return lines;
}

class KyxMetricsCorpus : public KyxMetricsTest {};

TEST_F(KyxMetricsCorpus, EveryRtlUnitGivesSoundHints) {
  if (!QFileInfo(RtlFolder).isDir()) GTEST_SKIP() << "no Free Pascal sources at " << RtlFolder.toStdString();
  QSet<QString> categories;
  for (int m = mtLongMethods; m <= mtAnonymousMethods; ++m)
    if (m != mtUnwiredEventhandlers) categories.insert(KyxMetricCategory(TKyxMetric(m)));
  ASSERT_EQ(categories.size(), 11);

  QStringList files;
  QDirIterator it(RtlFolder, {QStringLiteral("*.pp"), QStringLiteral("*.pas")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  ASSERT_GT(files.size(), 100);

  int64_t hintCount = 0;
  int failures = 0;
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QString text = LoadStringFromFile(file);
    const int lines = CountLines(text);
    Explorer = TDelphiModuleExplorer::Create();
    Explorer->Module()->SetFileName(file);
    try {
      Explorer->Refresh(text);
    } catch (const std::exception& E) {
      ADD_FAILURE() << "exception: " << E.what();
      if (++failures > 20) break;
      continue;
    }
    const TMessagesItem* hints = Explorer->MetricsHandler()->MetricsHints();
    hintCount += hints->MsgCount();
    // No token or item is reported twice (two anonymous methods on one line give two equal
    // hints by design).
    QSet<QString> seen;
    for (int i = 0; i < hints->MsgCount(); ++i) {
      const TMessageDetails* h = hints->Messages(i);
      const QString key = QStringLiteral("%1|%2|%3|%4").arg(h->Category()).arg(h->LineNumber()).arg(h->Column()).arg(h->Message());
      const bool repeated = seen.contains(key) && h->Category() != KyxMetricCategory(mtAnonymousMethods);
      seen.insert(key);
      const bool sound = categories.contains(h->Category()) && h->LineNumber() >= 1 && h->LineNumber() <= lines;
      if (!sound || repeated) {
        ADD_FAILURE() << (repeated ? "repeated hint " : "hint ") << h->Category().toStdString() << "|" << h->LineNumber() << "|"
                      << h->Message().toStdString() << " in a file of " << lines << " lines";
        if (++failures > 20) break;
      }
    }
    if (failures > 20) break;
  }
  // The library is large enough to give hints of every kind; none at all means none were made.
  EXPECT_GT(hintCount, 1000);
  std::printf("units=%lld hints=%lld\n", static_cast<long long>(files.size()), static_cast<long long>(hintCount));
}

}  // namespace
}  // namespace kyx::test
