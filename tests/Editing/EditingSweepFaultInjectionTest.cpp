// All or nothing: every command of the editing sweep, on every class of the units of
// data/editing-real-code, once for each write it makes with that write failing as the IDE's
// buffer fails ("Unable to synchronize with IDE edit buffer"). After each failure the buffer
// is byte for byte as it was, no batch is left open, and the message reached the user (the
// exception left the command, or a message dialog showed it).
#include "Editing/EditingSweep.h"
#include "support/TempDir.h"

#include <QDir>
#include <QSet>

namespace kyx::test {
namespace editing_fault_injection {

class EditingSweepFaultInjection : public editing_sweep::EditingSweepTest {};

TEST_F(EditingSweepFaultInjection, AFailedWriteLeavesTheUnitAsItWas) {
  const QDir folder(TestDataDir() + QStringLiteral("/editing-real-code"));
  const QStringList units = folder.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(units.isEmpty());
  QSet<QString> injected;
  QStringList problems;
  int failures = 0;
  for (const QString& name : units) {
    // The expected texts of other tests ("ext.extract.pas") are no units of their own.
    if (name.count(u'.') > 1) continue;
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

}  // namespace editing_fault_injection
}  // namespace kyx::test
