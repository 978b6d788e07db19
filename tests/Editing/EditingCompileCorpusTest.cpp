// The compile check of the editing sweep (label corpus): a unit that Free Pascal compiled before a
// command compiles after it. The units of data/editing-sweep/compile-units.txt (made by
// select-compile-units.py: the shared fixtures of data/editing-real-code and the Free Pascal
// units of the sweep and beyond that compile on their own) are each compiled as read, and then
// each command of the sweep runs on the unit as read, on its classes in turn, until it changed
// the text of KYX_COMPILE_CLASSES classes (1 unless set); each change is checked as the sweep
// checks it (EditingSweep.h) and compiled. The compiles run side by side (KYX_COMPILE_JOBS at a
// time, 2 unless set) while the sweep goes on, and the list is cut into shards, one test each.
// Each change is also judged by the meaning check (EditingSweepMeaning.h). Each shard prints the
// lines "sweep commands=N passed=N refused=N failed=N compiled=N compile_failed=N listed=N
// units=N classes=N" and "meaning checked=N failed=N known=N", and fails on every result
// that does not compile unless data/editing-sweep/compile-exceptions.txt lists it with the
// compiler's message and its reason, and on every failed command of the sweep's checks or the
// meaning check unless data/editing-sweep/known-failures.txt lists it (checks "compile changes",
// "compile meaning"); a listed row that no longer fails fails the shard too. With
// KYX_SWEEP_FAILURES naming a folder, the text before and after each of them (and the compiler's
// output) is written there.
#include "Editing/EditingSweep.h"
#include "Editing/FpcCompiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace kyx::test {
namespace editing_compile_corpus {

using editing_sweep::TPendingCompile;
using editing_sweep::TSweepSettings;
using editing_sweep::TSweepTotals;

constexpr int ShardCount = 4;

struct TCompileUnit {
  QString Path;
  QStringList Options;
};

// The listed units, each with its compiler options; a relative path is one of tests/data.
std::vector<TCompileUnit> CompileUnits() {
  std::vector<TCompileUnit> units;
  for (const QString& line :
       LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/compile-units.txt")).split(u'\n')) {
    const QString entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith(u'#')) continue;
    QStringList parts = entry.split(u' ', Qt::SkipEmptyParts);
    TCompileUnit unit;
    unit.Path = parts.takeFirst();
    if (QFileInfo(unit.Path).isRelative()) unit.Path = TestDataDir() + u'/' + unit.Path;
    unit.Options = parts;
    units.push_back(unit);
  }
  return units;
}

class EditingCompileCorpus : public editing_sweep::EditingSweepTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditingCompileCorpus, CommandsLeaveAUnitThatCompiles) {
  ASSERT_FALSE(TFpcCompilePool::Compiler().isEmpty()) << "fpc is not installed (scripts/install-deps.sh installs it)";
  const std::vector<TCompileUnit> units = CompileUnits();
  ASSERT_GE(units.size(), 100u);
  QStringList listErrors;
  const std::vector<editing_sweep::TCompileException> exceptions = editing_sweep::ParseCompileExceptions(
      LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/compile-exceptions.txt")), listErrors);
  const std::map<QString, QString> known = editing_sweep::ParseKnownFailures(
      LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/known-failures.txt")), listErrors);
  EXPECT_TRUE(listErrors.isEmpty()) << listErrors.join(u'\n').toStdString();

  TSweepTotals totals;
  TSweepSettings settings;
  settings.FailureFolder = qEnvironmentVariable("KYX_SWEEP_FAILURES");
  bool ok = false;
  const int classes = qEnvironmentVariableIntValue("KYX_COMPILE_CLASSES", &ok);
  if (ok && classes > 0) settings.ClassesPerCommand = classes;
  const TempDir scratch;
  TFpcCompilePool pool(scratch.Path(), TFpcCompilePool::DefaultJobs());
  std::vector<TPendingCompile> pending;
  QSet<QString> shardUnits;
  for (size_t i = static_cast<size_t>(GetParam()); i < units.size(); i += ShardCount) {
    ASSERT_TRUE(QFileInfo(units[i].Path).isFile())
        << units[i].Path.toStdString() << " is missing: install fpc-source-3.2.2 (scripts/install-deps.sh)";
    shardUnits.insert(editing_sweep::ListedUnit(units[i].Path));
    CompileSweepUnit(units[i].Path, units[i].Options, settings, totals, pool, pending);
  }
  editing_sweep::JudgeCompiles(pool, pending, settings, totals);

  const editing_sweep::TListedFailures listed = editing_sweep::JudgeListed(
      totals, shardUnits, {QStringLiteral("compile changes"), QStringLiteral("compile meaning")}, known, exceptions);
  std::printf("%s listed=%d units=%d classes=%d\n", qUtf8Printable(totals.Summary()), listed.Excused, totals.Units,
              totals.Classes);
  std::printf("%s known=%d\n", qUtf8Printable(totals.MeaningSummary()), listed.KnownMeaning);
  QStringList byCommand;
  for (const auto& [command, count] : totals.CompiledByCommand)
    byCommand << QStringLiteral("%1=%2").arg(command).arg(count);
  std::printf("compiled by command: %s\n", qUtf8Printable(byCommand.join(QStringLiteral(", "))));
  std::fflush(stdout);
  EXPECT_GT(totals.Compiled, 0);
  // Each command made a change somewhere in the shard that was compiled.
  for (const QString& command : editing_sweep::SweepCommandNames())
    EXPECT_GT(totals.CompiledByCommand[command], 0) << command.toStdString() << " was compiled on no unit of the shard";
  EXPECT_GT(totals.MeaningChecked, 0);
  EXPECT_TRUE(listed.Unlisted.isEmpty()) << listed.Unlisted.size()
                                         << " commands failed or left a unit that does not compile:\n"
                                         << listed.Unlisted.join(u'\n').toStdString();
  EXPECT_TRUE(listed.Stale.isEmpty())
      << "listed exceptions that compile now or known failures that no longer fail (take them off "
         "compile-exceptions.txt or known-failures.txt):\n"
      << listed.Stale.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shard, EditingCompileCorpus, ::testing::Range(0, ShardCount));

}  // namespace editing_compile_corpus
}  // namespace kyx::test
