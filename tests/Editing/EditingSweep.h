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
// - no line of an include file of the unit appears in the unit's text.
#pragma once

#include "Parser/DelphiExplorerTestSupport.h"

#include <QString>
#include <QStringList>

#include <functional>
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

  // "sweep commands=N passed=N refused=N failed=N".
  QString Summary() const;
};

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
};

}  // namespace editing_sweep
}  // namespace kyx::test
