// The editing sweep over real units (label corpus): the units listed in
// data/editing-sweep/units.txt (Free Pascal and Lazarus sources, chosen by select-units.py: units
// with include files or with conditional blocks in class declarations), every command of the
// sweep on every class, each checked as EditingSweep.h says. The list is cut into shards, one
// test each, so that CTest runs them side by side. Each shard prints one line
// "sweep commands=N passed=N refused=N failed=N" and fails with the list of failed commands
// (unit, class, command, what changed); with KYX_SWEEP_FAILURES naming a folder, the text before
// and after each failed command is written there.
//
// data/editing-sweep/known-failures.txt lists the commands that still fail ("unit: class C:
// command", one a line): faults found by the sweep and not mended yet. A shard fails on every
// failure that is not listed, and on every listed one of its units that no longer fails, so the
// list only ever shrinks as the faults are mended.
#include "Editing/EditingSweep.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace kyx::test {
namespace editing_sweep_corpus {

using editing_sweep::TSweepSettings;
using editing_sweep::TSweepTotals;

constexpr int ShardCount = 6;

// The listed units; a relative path is one of tests/data.
QStringList SweptUnits() {
  QStringList units;
  for (const QString& line : LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/units.txt")).split(u'\n')) {
    const QString unit = line.trimmed();
    if (unit.isEmpty() || unit.startsWith(u'#')) continue;
    units << (QFileInfo(unit).isRelative() ? TestDataDir() + u'/' + unit : unit);
  }
  return units;
}

class EditingSweepCorpus : public editing_sweep::EditingSweepTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditingSweepCorpus, CommandsMakeTheirChangeOrRefuse) {
  const QStringList units = SweptUnits();
  ASSERT_GE(units.size(), 300);
  QStringList listErrors;
  const std::map<QString, QString> known = editing_sweep::ParseKnownFailures(
      LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/known-failures.txt")), listErrors);
  EXPECT_TRUE(listErrors.isEmpty()) << listErrors.join(u'\n').toStdString();
  TSweepTotals totals;
  TSweepSettings settings;
  settings.FailureFolder = qEnvironmentVariable("KYX_SWEEP_FAILURES");
  QSet<QString> shardUnits;
  for (qsizetype i = GetParam(); i < units.size(); i += ShardCount) {
    ASSERT_TRUE(QFileInfo(units[i]).isFile())
        << units[i].toStdString() << " is missing: install fpc-source-3.2.2 and lazarus-src-2.2 (scripts/install-deps.sh)";
    shardUnits.insert(editing_sweep::ListedUnit(QFileInfo(units[i]).absoluteFilePath()));
    SweepUnit(units[i], settings, totals);
  }
  const editing_sweep::TListedFailures listed =
      editing_sweep::JudgeListed(totals, shardUnits, {QStringLiteral("changes"), QStringLiteral("meaning")}, known, {});
  std::printf("%s known=%d units=%d classes=%d\n", qUtf8Printable(totals.Summary()), listed.Known, totals.Units,
              totals.Classes);
  std::printf("%s known=%d\n", qUtf8Printable(totals.MeaningSummary()), listed.KnownMeaning);
  std::fflush(stdout);
  EXPECT_GT(totals.Passed, 0);
  EXPECT_GT(totals.MeaningChecked, 0);
  EXPECT_TRUE(listed.Unlisted.isEmpty()) << listed.Unlisted.size()
                                         << " commands failed that are not known failures:\n"
                                         << listed.Unlisted.join(u'\n').toStdString();
  EXPECT_TRUE(listed.Stale.isEmpty()) << "known failures that no longer fail (take them off known-failures.txt):\n"
                                      << listed.Stale.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shard, EditingSweepCorpus, ::testing::Range(0, ShardCount));

}  // namespace editing_sweep_corpus
}  // namespace kyx::test
