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

// The listed units that are installed; the list's units whose source tree is missing fail.
QStringList SweptUnits() {
  QStringList units;
  for (const QString& line : LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/units.txt")).split(u'\n')) {
    const QString unit = line.trimmed();
    if (!unit.isEmpty() && !unit.startsWith(u'#')) units << unit;
  }
  return units;
}

// The listed failures that are not mended yet, each "unit: class C: command".
QSet<QString> KnownFailures() {
  QSet<QString> known;
  for (const QString& line : LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/known-failures.txt")).split(u'\n')) {
    const QString entry = line.trimmed();
    if (!entry.isEmpty() && !entry.startsWith(u'#')) known.insert(entry);
  }
  return known;
}

// "unit: class C: command" of a failure line (the unit, class and command, without what changed).
QString FailureKey(const QString& Failure) {
  const QStringList parts = Failure.split(QStringLiteral(": "));
  return parts.mid(0, 3).join(QStringLiteral(": "));
}

class EditingSweepCorpus : public editing_sweep::EditingSweepTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditingSweepCorpus, CommandsMakeTheirChangeOrRefuse) {
  const QStringList units = SweptUnits();
  ASSERT_GE(units.size(), 300);
  const QSet<QString> known = KnownFailures();
  TSweepTotals totals;
  TSweepSettings settings;
  settings.FailureFolder = qEnvironmentVariable("KYX_SWEEP_FAILURES");
  QSet<QString> shardUnits;
  for (qsizetype i = GetParam(); i < units.size(); i += ShardCount) {
    ASSERT_TRUE(QFileInfo(units[i]).isFile())
        << units[i].toStdString() << " is missing: install fpc-source-3.2.2 and lazarus-src-2.2 (scripts/install-deps.sh)";
    shardUnits.insert(units[i]);
    SweepUnit(units[i], settings, totals);
  }
  QStringList newFailures;
  QSet<QString> failedKeys;
  for (const QString& failure : totals.Failures) {
    const QString key = FailureKey(failure);
    failedKeys.insert(key);
    if (!known.contains(key)) newFailures << failure;
  }
  QStringList mended;
  for (const QString& key : known) {
    if (shardUnits.contains(key.section(QStringLiteral(": "), 0, 0)) && !failedKeys.contains(key)) mended << key;
  }
  mended.sort();
  std::printf("%s known=%d units=%d classes=%d\n", qUtf8Printable(totals.Summary()),
              int(totals.Failed - newFailures.size()), totals.Units, totals.Classes);
  std::fflush(stdout);
  EXPECT_GT(totals.Passed, 0);
  EXPECT_TRUE(newFailures.isEmpty()) << newFailures.size() << " commands failed that are not known failures:\n"
                                     << newFailures.join(u'\n').toStdString();
  EXPECT_TRUE(mended.isEmpty()) << "known failures that no longer fail (take them off known-failures.txt):\n"
                                << mended.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shard, EditingSweepCorpus, ::testing::Range(0, ShardCount));

}  // namespace editing_sweep_corpus
}  // namespace kyx::test
