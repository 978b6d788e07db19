// The editing sweep: the class member commands run on every class of real units through the
// headless text host (dialogs accepted unchanged, questions given their default answers), each
// command checked against the text it had before. The by-hand sweep (MemberEditorSweepTest)
// and the corpus test over the Free Pascal and Lazarus sources (EditingSweepCorpusTest) both
// run it.
//
// After each command:
// - a refusal (an exception with a message, or the silent abort) must leave the text as it was;
// - the unit re-parses with no parse message it did not have before, and every item it held
//   is still there (except those the command names: the renamed or deleted member);
// - the line difference touches only the lines the command names (see TSweepScope);
// - no comment or compiler directive of a rewritten line is lost, and a deleted member takes
//   no directive or comment from outside its own text;
// - no line of an include file of the unit appears in the unit's text;
// - the meaning check (EditingSweepMeaning.h): the fields of every record and object keep their
//   order, types and attributes, and every attribute stays on its member, except what the
//   command names.
#pragma once

#include "Editing/EditingSweepMeaning.h"
#include "Editing/FpcCompiles.h"
#include "Parser/DelphiExplorerTestSupport.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kyx::test {


namespace editing_sweep {

// The commands run on each class, by the names the report uses.
const QStringList& SweepCommandNames();

struct TSweepTotals {
  int Units = 0;
  int Classes = 0;
  int Commands = 0;
  int Passed = 0;
  int Refused = 0;
  int Failed = 0;
  // One line per failed command: unit, class, command and what changed.
  QStringList Failures;
  // The compile check: results compiled (of units that compiled before the command), and of
  // those the ones that did not compile.
  int Compiled = 0;
  int CompileFailed = 0;
  // Results compiled, by command.
  std::map<QString, int> CompiledByCommand;
  // One line per result that did not compile ("unit: class C: command: does not compile:
  // errors"), and per unit that did not compile as read.
  QStringList CompileFailures;
  // The meaning check: the changes it judged, and those whose meaning changed ("unit: class C:
  // command: meaning: first difference").
  int MeaningChecked = 0;
  int MeaningFailed = 0;
  QStringList MeaningFailures;

  // "sweep commands=N passed=N refused=N failed=N compiled=N compile_failed=N".
  QString Summary() const;
  // "meaning checked=N failed=N".
  QString MeaningSummary() const;
};

// The checks whose failures known-failures.txt lists, by the name its rows give them: the
// sweep's checks of each change ("changes") and its meaning check ("meaning") in the sweep
// over real units, and the same two in the compile check ("compile changes", "compile meaning").
inline const QStringList& KnownFailureChecks() {
  static const QStringList checks = {QStringLiteral("changes"), QStringLiteral("meaning"),
                                     QStringLiteral("compile changes"), QStringLiteral("compile meaning")};
  return checks;
}

// The rows of known-failures.txt (Text): "unit: class C: command: check: reason" (a row of
// the first three parts alone is a "changes" row), each as its key "unit: class C: command:
// check" with its reason. A row with an unknown check, or a check without a reason, goes to
// Errors.
std::map<QString, QString> ParseKnownFailures(const QString& Text, QStringList& Errors);

// A row of compile-exceptions.txt: a result that cannot compile by design, "unit: class C:
// command: message | reason"; it excuses that command's compile failure on that class when the
// compiler's errors hold the message.
struct TCompileException {
  // "unit: class C: command".
  QString Key;
  QString Message;
  QString Reason;
};
std::vector<TCompileException> ParseCompileExceptions(const QString& Text, QStringList& Errors);

// The failures of a shard against the lists: every failure line that no row names, every row of
// a shard's unit that no failure matched. Checks: the names of the checks the shard runs, in
// the order of Totals' lists (its change check, its meaning check). A unit's path in a key is
// that of the lists (relative to tests/data for the units there).
struct TListedFailures {
  QStringList Unlisted;
  QStringList Stale;
  // Failures that a row names.
  int Known = 0;
  int KnownMeaning = 0;
  int Excused = 0;
};
TListedFailures JudgeListed(const TSweepTotals& Totals, const QSet<QString>& ShardUnits, const QStringList& Checks,
                            const std::map<QString, QString>& Known, const std::vector<TCompileException>& Exceptions);

// A unit's path as the lists name it: relative to tests/data for the units there.
QString ListedUnit(const QString& Path);

struct TSweepSettings {
  // Only the command of that name (empty: all).
  QString Only;
  // Each command as it starts, and each refusal, on stderr.
  bool Verbose = false;
  // A folder that receives the text before and after each failed command
  // ("<unit>.<n>.before.pas", "<unit>.<n>.after.pas").
  QString FailureFolder;
  // Run after the options are reset, before each command.
  std::function<void()> Options;
  // The compile check: for how many classes each command's result is compiled per unit.
  int ClassesPerCommand = 1;
};

// A compile the compile check waits for: the unit as read (Baseline -1), or a command's result.
struct TPendingCompile {
  QString Unit;
  QString ClassName;
  QString Command;
  int Job = -1;
  // The unit's own compile (an index into the pending list); -1: this is that compile.
  int Baseline = -1;
  QStringList Before;
  QStringList After;
};

// Waits for the compiles and counts them into Totals: a result counts when its unit compiled
// as read, and fails when it does not compile.
void JudgeCompiles(TFpcCompilePool& Pool, const std::vector<TPendingCompile>& Pending, const TSweepSettings& Settings,
                   TSweepTotals& Totals);

// A command's fault injection on one class: each of its writes made to fail in turn.
struct TFaultRun {
  QString ClassName;
  QString Command;
  // The writes the command made without a failure.
  int Writes = 0;
  // What went wrong after a failed write (the text changed, no message reached the user).
  QStringList Problems;
};

// The sweep's check of a rename's change from Old to New: Headings are the renamed item's
// headings in Old (first and last line, from 0), which the rename may write anew. Empty when
// the change is sound, else what went wrong.
QString CheckRenameChange(const QStringList& Old, const QStringList& New, const QString& OldName,
                          const QString& NewName, const std::vector<std::pair<int, int>>& Headings);

// The fixture: everything the class member editor needs, started and stopped for each test.
class EditingSweepTest : public DelphiExplorerTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Runs every command on every class of the unit File (read with its include files from
  // File's folder) and adds the outcome to Totals. Returns the unit's edited text.
  QString SweepUnit(const QString& File, const TSweepSettings& Settings, TSweepTotals& Totals);
  // The compile check of the unit File: each command on the unit as read, on classes in turn
  // (each command starting at another class) until it made a change on ClassesPerCommand of
  // them, checked as SweepUnit checks it; the unit as read and each change go to Pool to be
  // compiled with CompilerOptions (its include files are found in its folder). A deletion
  // takes a method no other code names. The compiles are judged by JudgeCompiles.
  void CompileSweepUnit(const QString& File, const QStringList& CompilerOptions, const TSweepSettings& Settings,
                        TSweepTotals& Totals, TFpcCompilePool& Pool, std::vector<TPendingCompile>& Pending);
  // Every command on every class of the unit File, once to count its writes and then once per
  // write with that write failing, each time on the unit as read.
  std::vector<TFaultRun> InjectFaults(const QString& File);
  // The meaning check of the change from Before to After (each parsed), as the sweep makes it
  // (it reads the records, objects and attributes the change reaches): empty when Licence allows
  // every difference, else the first difference.
  QString MeaningChange(const QStringList& Before, const QStringList& After, const TMeaningLicence& Licence);
};

}  // namespace editing_sweep
}  // namespace kyx::test
