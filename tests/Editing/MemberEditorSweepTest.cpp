// The editing sweep run by hand over any folder of units (or one file): every command of the
// sweep on every class, each checked as the corpus test checks it (EditingSweep.h). Disabled by
// default:
//
//   KYX_SWEEP_PATH=/usr/share/fpcsrc/3.2.2/packages/fcl-base/src
//   build/test/bin/kyx_tests_editing --gtest_also_run_disabled_tests --gtest_filter='MemberEditorSweep*'
//
// One line per unit: "sweep <file> classes=N commands=N passed=N refused=N failed=N", then each
// failure; with KYX_SWEEP_VERBOSE set, also each command as it starts (so a hang or abort names
// its command); with KYX_SWEEP_OUT naming a folder, the edited text of each unit is written
// there, and with KYX_SWEEP_FAILURES naming one, the text before and after each failed command;
// KYX_SWEEP_ONLY names the one command to run ("Add Field"); KYX_SWEEP_OPTIONS, a comma
// list: "module" renames members throughout the unit, "unit" renames classes throughout the
// unit, "plain" replaces in comments and strings too. With KYX_SWEEP_COMPILE set, the compile
// check runs instead (as EditingCompileCorpus runs it): KYX_SWEEP_COMPILE holds the compiler
// options of the units ("-Mdelphi"; "1" for none), KYX_COMPILE_CLASSES how many classes each
// command is compiled on, and each result that does not compile is listed.
#include "Editing/EditingSweep.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace kyx::test {
namespace member_sweep {

using editing_sweep::TSweepSettings;
using editing_sweep::TSweepTotals;

class MemberEditorSweep : public editing_sweep::EditingSweepTest {};

TEST_F(MemberEditorSweep, DISABLED_RunsMemberCommandsOnEveryClass) {
  const QString path = qEnvironmentVariable("KYX_SWEEP_PATH");
  if (path.isEmpty()) GTEST_SKIP() << "KYX_SWEEP_PATH names no unit or folder";
  const QFileInfo info(path);
  QStringList files;
  if (info.isDir()) {
    for (const QFileInfo& f : QDir(path).entryInfoList({QStringLiteral("*.pp"), QStringLiteral("*.pas")}, QDir::Files,
                                                     QDir::Name))
      files << f.absoluteFilePath();
  } else {
    files << info.absoluteFilePath();
  }
  TSweepSettings settings;
  settings.Only = qEnvironmentVariable("KYX_SWEEP_ONLY");
  settings.Verbose = qEnvironmentVariableIsSet("KYX_SWEEP_VERBOSE");
  settings.FailureFolder = qEnvironmentVariable("KYX_SWEEP_FAILURES");
  settings.Options = [] {
    const QStringList options = qEnvironmentVariable("KYX_SWEEP_OPTIONS").split(u',', Qt::SkipEmptyParts);
    TKyxRedivedErivivoOptions* rename = KyxRedivedErivivoOptions();
    if (options.contains(QStringLiteral("module"))) {
      rename->SetMethodRenameScope(mrsModule);
      rename->SetPropertyRenameScope(mrsModule);
    }
    if (options.contains(QStringLiteral("unit"))) rename->SetRenameClassInUnit(true);
    if (options.contains(QStringLiteral("plain"))) rename->SetPlainText(true);
  };
  if (qEnvironmentVariableIsSet("KYX_SWEEP_COMPILE")) {
    QStringList options = qEnvironmentVariable("KYX_SWEEP_COMPILE").split(u' ', Qt::SkipEmptyParts);
    options.removeAll(QStringLiteral("1"));
    bool ok = false;
    const int classes = qEnvironmentVariableIntValue("KYX_COMPILE_CLASSES", &ok);
    if (ok && classes > 0) settings.ClassesPerCommand = classes;
    const TempDir scratch;
    TFpcCompilePool pool(scratch.Path(), TFpcCompilePool::DefaultJobs());
    std::vector<editing_sweep::TPendingCompile> pending;
    TSweepTotals totals;
    for (const QString& file : files) CompileSweepUnit(file, options, settings, totals, pool, pending);
    editing_sweep::JudgeCompiles(pool, pending, settings, totals);
    for (const QString& failure : totals.Failures + totals.CompileFailures) std::printf("  %s\n", qUtf8Printable(failure));
    std::printf("%s\n", qUtf8Printable(totals.Summary()));
    return;
  }
  const QString out = qEnvironmentVariable("KYX_SWEEP_OUT");
  TSweepTotals all;
  for (const QString& file : files) {
    TSweepTotals unit;
    const QString text = SweepUnit(file, settings, unit);
    if (!out.isEmpty()) SaveStringToFile(out + u'/' + QFileInfo(file).fileName(), text);
    std::printf("sweep %s classes=%d commands=%d passed=%d refused=%d failed=%d\n", qUtf8Printable(file), unit.Classes,
                unit.Commands, unit.Passed, unit.Refused, unit.Failed);
    for (const QString& failure : unit.Failures) std::printf("  %s\n", qUtf8Printable(failure));
    std::fflush(stdout);
    all.Commands += unit.Commands;
    all.Passed += unit.Passed;
    all.Refused += unit.Refused;
    all.Failed += unit.Failed;
  }
  std::printf("%s\n", qUtf8Printable(all.Summary()));
}

}  // namespace member_sweep
}  // namespace kyx::test
