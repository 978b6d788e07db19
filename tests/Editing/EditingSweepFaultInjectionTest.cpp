// All or nothing: every command of the editing sweep, on every class of the units of
// data/editing-real-code and of the code wizards' unit data/editing-sweep/wizards.pas, once for
// each write it makes with that write failing as the IDE's buffer fails ("Unable to synchronize
// with IDE edit buffer"). After each failure the buffer is byte for byte as it was, no batch is
// left open, and the message reached the user (the exception left the command, or a message
// dialog showed it). A refusal of the command's own leaves the buffer as it was too. The corpus
// test (label corpus) does the same on every FaultStep-th unit of the sweep's list
// data/editing-sweep/units.txt.
#include "Editing/EditingSweep.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace kyx::test {
namespace editing_fault_injection {

class EditingSweepFaultInjection : public editing_sweep::EditingSweepTest {};

TEST_F(EditingSweepFaultInjection, AFailedWriteLeavesTheUnitAsItWas) {
  const QDir folder(TestDataDir() + QStringLiteral("/editing-real-code"));
  QStringList units = folder.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(units.isEmpty());
  // The fixtures hold no string literal and no with statement in a method's body: a unit of the
  // wizards' own has them.
  units << QStringLiteral("../editing-sweep/wizards.pas");
  QSet<QString> injected;
  QStringList problems;
  int failures = 0;
  for (const QString& name : units) {
    // The expected texts of other tests ("ext.extract.pas") are no units of their own.
    if (QFileInfo(name).fileName().count(u'.') > 1) continue;
    for (const editing_sweep::TFaultRun& run : InjectFaults(folder.filePath(name))) {
      if (run.Writes > 0) injected.insert(run.Command);
      failures += run.Writes;
      for (const QString& problem : run.Problems)
        problems << QStringLiteral("%1: class %2: %3: %4").arg(name, run.ClassName, run.Command, problem);
    }
  }
  std::printf("fault injection: %d failed writes, %lld problems\n", failures, static_cast<long long>(problems.size()));
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
  // Every command of the sweep wrote somewhere, so each had its writes fail.
  for (const QString& command : editing_sweep::SweepCommandNames())
    EXPECT_TRUE(injected.contains(command)) << command.toStdString() << " made no write in any unit";
}

constexpr int FaultShards = 2;
constexpr int FaultStep = 12;

class EditingFaultInjectionCorpus : public editing_sweep::EditingSweepTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditingFaultInjectionCorpus, AFailedWriteLeavesRealUnitsAsTheyWere) {
  QStringList units;
  for (const QString& line : LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/units.txt")).split(u'\n')) {
    const QString unit = line.trimmed();
    // (A relative path is one of tests/data.)
    if (!unit.isEmpty() && !unit.startsWith(u'#')) units << (QFileInfo(unit).isRelative() ? TestDataDir() + u'/' + unit : unit);
  }
  ASSERT_GE(units.size(), FaultStep * FaultShards);
  QStringList problems;
  int failures = 0;
  for (qsizetype i = GetParam() * FaultStep / FaultShards; i < units.size(); i += FaultStep) {
    ASSERT_TRUE(QFileInfo(units[i]).isFile())
        << units[i].toStdString() << " is missing: install fpc-source-3.2.2 and lazarus-src-2.2 (scripts/install-deps.sh)";
    for (const editing_sweep::TFaultRun& run : InjectFaults(units[i])) {
      failures += run.Writes;
      for (const QString& problem : run.Problems)
        problems << QStringLiteral("%1: class %2: %3: %4").arg(units[i], run.ClassName, run.Command, problem);
    }
  }
  std::printf("fault injection: %d failed writes, %lld problems\n", failures, static_cast<long long>(problems.size()));
  EXPECT_GT(failures, 0);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shard, EditingFaultInjectionCorpus, ::testing::Range(0, FaultShards));

}  // namespace editing_fault_injection
}  // namespace kyx::test
