// Live metrics over a real source tree: every unit of the Free Pascal run-time library parsed
// with the metrics handler installed (and every metric enabled). Free Pascal's own dialect
// gives parse errors, but no unit may raise, and every hint must be one of the handler's
// categories and lie on a line of the unit it was given for, and none may be given twice.
#include "KyxMetricsTestSupport.h"

#include "World/ClassEx.h"
#include "support/ItemPositions.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <utility>
#include <vector>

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

// The metrics hints place an item by the module's position index: over real units it answers
// as the tree itself at the positions where answers change, around every item's first line,
// head and last line (every tenth unit of the library, for time).
TEST_F(KyxMetricsCorpus, ThePositionIndexAnswersAsTheTreeOverRtlUnits) {
  if (!QFileInfo(RtlFolder).isDir()) GTEST_SKIP() << "no Free Pascal sources at " << RtlFolder.toStdString();
  QStringList files;
  QDirIterator it(RtlFolder, {QStringLiteral("*.pp"), QStringLiteral("*.pas")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  int64_t questions = 0;
  int64_t found = 0;
  for (int f = 0; f < files.size(); f += 10) {
    const QString& file = files[f];
    SCOPED_TRACE(file.toStdString());
    Explorer = TDelphiModuleExplorer::Create();
    Explorer->Module()->SetFileName(file);
    try {
      Explorer->Refresh(LoadStringFromFile(file));
    } catch (const std::exception&) {
      continue;  // the corpus test above reports it
    }
    const TModuleItem* module = Explorer->Module();
    const TItemPositionIndex index(module);
    std::vector<std::pair<int, int>> positions;
    AddPositionsAroundItems(module, positions);
    int failures = 0;
    for (const auto& [line, column] : positions) {
      const TCodeItem* expected = module->LineColumnToItem(line, column);
      ++questions;
      if (expected) ++found;
      if (index.LineColumnToItem(line, column) != expected && ++failures <= 3)
        ADD_FAILURE() << "line " << line << ", column " << column << ": "
                      << (expected ? expected->Name().toStdString() : std::string("nil"));
    }
  }
  EXPECT_GT(questions, 10000);
  EXPECT_GT(found, questions / 4);
}

}  // namespace
}  // namespace kyx::test
