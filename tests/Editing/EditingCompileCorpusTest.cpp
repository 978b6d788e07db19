// The compile check of the editing sweep (label corpus): a unit that Free Pascal compiled before a
// command compiles after it. The units of data/editing-sweep/compile-units.txt (made by
// select-compile-units.py: the shared fixtures of data/editing-real-code and the Free Pascal
// units of the sweep and beyond that compile on their own) are each compiled as read, and then
// each command of the sweep runs on the unit as read, on its classes in turn, until it changed
// the text of KYX_COMPILE_CLASSES classes (1 unless set); each change is checked as the sweep
// checks it (EditingSweep.h) and compiled. The compiles run side by side (KYX_COMPILE_JOBS at a
// time, 2 unless set) while the sweep goes on, and the list is cut into shards, one test each.
// Each shard prints one line "sweep commands=N passed=N refused=N failed=N compiled=N
// compile_failed=N listed=N units=N classes=N" and fails on every failed command and every
// result that does not compile unless data/editing-sweep/compile-exceptions.txt lists it with
// its reason; with KYX_SWEEP_FAILURES naming a folder, the text before and after each of them
// (and the compiler's output) is written there.
#include "Editing/EditingSweep.h"
#include "Editing/FpcCompiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QHash>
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

// "unit: class C: command" of a failure line; a unit's path as the list names it, relative to
// tests/data for the units there.
QString FailureKey(const QString& Failure) {
  QString key = Failure.split(QStringLiteral(": ")).mid(0, 3).join(QStringLiteral(": "));
  const QString data = TestDataDir() + u'/';
  if (key.startsWith(data)) key = key.mid(data.size());
  return key;
}

// The results that cannot compile by design, each "unit: class C: command: reason"; an entry
// without a reason is an error.
QHash<QString, QString> Exceptions(QStringList& Errors) {
  QHash<QString, QString> listed;
  for (const QString& line :
       LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/compile-exceptions.txt")).split(u'\n')) {
    const QString entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith(u'#')) continue;
    const QStringList parts = entry.split(QStringLiteral(": "));
    const QString reason = parts.mid(3).join(QStringLiteral(": ")).trimmed();
    if (parts.size() < 4 || reason.isEmpty())
      Errors << QStringLiteral("an exception without its reason: ") + entry;
    else
      listed.insert(parts.mid(0, 3).join(QStringLiteral(": ")), reason);
  }
  return listed;
}

class EditingCompileCorpus : public editing_sweep::EditingSweepTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditingCompileCorpus, CommandsLeaveAUnitThatCompiles) {
  ASSERT_FALSE(TFpcCompilePool::Compiler().isEmpty()) << "fpc is not installed (scripts/install-deps.sh installs it)";
  const std::vector<TCompileUnit> units = CompileUnits();
  ASSERT_GE(units.size(), 100u);
  QStringList listErrors;
  const QHash<QString, QString> exceptions = Exceptions(listErrors);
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
    shardUnits.insert(FailureKey(units[i].Path));
    CompileSweepUnit(units[i].Path, units[i].Options, settings, totals, pool, pending);
  }
  editing_sweep::JudgeCompiles(pool, pending, settings, totals);

  QStringList unlisted;
  QSet<QString> failedKeys;
  int listedFailures = 0;
  for (const QString& failure : totals.Failures + totals.CompileFailures) {
    const QString key = FailureKey(failure);
    failedKeys.insert(key);
    if (exceptions.contains(key))
      ++listedFailures;
    else
      unlisted << failure;
  }
  QStringList stale;
  for (auto it = exceptions.begin(); it != exceptions.end(); ++it)
    if (shardUnits.contains(it.key().section(QStringLiteral(": "), 0, 0)) && !failedKeys.contains(it.key()))
      stale << it.key();
  stale.sort();
  std::printf("%s listed=%d units=%d classes=%d\n", qUtf8Printable(totals.Summary()), listedFailures, totals.Units,
              totals.Classes);
  QStringList byCommand;
  for (const auto& [command, count] : totals.CompiledByCommand)
    byCommand << QStringLiteral("%1=%2").arg(command).arg(count);
  std::printf("compiled by command: %s\n", qUtf8Printable(byCommand.join(QStringLiteral(", "))));
  std::fflush(stdout);
  EXPECT_GT(totals.Compiled, 0);
  // Each command made a change somewhere in the shard that was compiled.
  for (const QString& command : editing_sweep::SweepCommandNames())
    EXPECT_GT(totals.CompiledByCommand[command], 0) << command.toStdString() << " was compiled on no unit of the shard";
  EXPECT_TRUE(unlisted.isEmpty()) << unlisted.size() << " commands failed or left a unit that does not compile:\n"
                                  << unlisted.join(u'\n').toStdString();
  EXPECT_TRUE(stale.isEmpty()) << "listed exceptions that compile now (take them off compile-exceptions.txt):\n"
                               << stale.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shard, EditingCompileCorpus, ::testing::Range(0, ShardCount));

}  // namespace editing_compile_corpus
}  // namespace kyx::test
