// The editing sweep over real units (label corpus): the units listed in
// data/editing-sweep/units.txt (Free Pascal and Lazarus sources, chosen by select-units.py: units
// with include files or with conditional blocks in class declarations), every command of the
// sweep on every class, each checked as EditingSweep.h says. The list is cut into shards, one
// test each, so that CTest runs them side by side. Each shard prints one line
// "sweep commands=N passed=N refused=N failed=N" and fails with the list of failed commands
// (unit, class, command, what changed); with KYX_SWEEP_FAILURES naming a folder, the text before
// and after each failed command is written there.
#include "Editing/EditingSweep.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <QFileInfo>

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

class EditingSweepCorpus : public editing_sweep::EditingSweepTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditingSweepCorpus, CommandsMakeTheirChangeOrRefuse) {
  const QStringList units = SweptUnits();
  ASSERT_GE(units.size(), 300);
  TSweepTotals totals;
  TSweepSettings settings;
  settings.FailureFolder = qEnvironmentVariable("KYX_SWEEP_FAILURES");
  for (qsizetype i = GetParam(); i < units.size(); i += ShardCount) {
    ASSERT_TRUE(QFileInfo(units[i]).isFile())
        << units[i].toStdString() << " is missing: install fpc-source-3.2.2 and lazarus-src-2.2 (scripts/install-deps.sh)";
    SweepUnit(units[i], settings, totals);
  }
  std::printf("%s units=%d classes=%d\n", qUtf8Printable(totals.Summary()), totals.Units, totals.Classes);
  std::fflush(stdout);
  EXPECT_GT(totals.Passed, 0);
  EXPECT_EQ(totals.Failed, 0) << totals.Failures.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shard, EditingSweepCorpus, ::testing::Range(0, ShardCount));

}  // namespace editing_sweep_corpus
}  // namespace kyx::test
