// The editing sweep's check of a rename: a rename changes the name's tokens alone, or writes
// the renamed item's headings anew with the same code, comments and directives. The cases
// give the text before and after a rename and what the check must say of it.
#include "Editing/EditingSweep.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kyx::test {
namespace editing_sweep_check {

struct TRenameCheckCase {
  const char* Name;
  QStringList Old;
  QStringList New;
  QString OldName;
  QString NewName;
  // The renamed item's headings in Old.
  std::vector<std::pair<int, int>> Headings;
  // The start of what the check says; empty: the change is sound.
  const char* Expected;
};

class EditingSweepRenameCheck : public ::testing::TestWithParam<TRenameCheckCase> {};

TEST_P(EditingSweepRenameCheck, JudgesTheChange) {
  const TRenameCheckCase& c = GetParam();
  const QString problem = editing_sweep::CheckRenameChange(c.Old, c.New, c.OldName, c.NewName, c.Headings);
  if (QString::fromUtf8(c.Expected).isEmpty())
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
  else
    EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.Expected))) << "got: " << problem.toStdString();
}

const QStringList GroupLines = {QStringLiteral("type"), QStringLiteral("  TA = record"), QStringLiteral("    FX ,"),
                                QStringLiteral("    FY : Integer;"), QStringLiteral("  end;")};

INSTANTIATE_TEST_SUITE_P(
    Cases, EditingSweepRenameCheck,
    ::testing::Values(
        // One name of a grouped field renamed on its own line: the other names stay.
        TRenameCheckCase{"GroupedFieldLastName", GroupLines,
                         {QStringLiteral("type"), QStringLiteral("  TA = record"), QStringLiteral("    FX ,"),
                          QStringLiteral("    FYSwept : Integer;"), QStringLiteral("  end;")},
                         QStringLiteral("FY"), QStringLiteral("FYSwept"), {{2, 3}}, ""},
        TRenameCheckCase{"GroupedFieldOnOneLine",
                         {QStringLiteral("  TB = record"), QStringLiteral("    DMAR, res19: Integer;"), QStringLiteral("  end;")},
                         {QStringLiteral("  TB = record"), QStringLiteral("    DMAR, res19Swept: Integer;"),
                          QStringLiteral("  end;")},
                         QStringLiteral("res19"), QStringLiteral("res19Swept"), {{1, 1}}, ""},
        // The group written anew on one line, with the same names and type.
        TRenameCheckCase{"GroupedFieldJoined", GroupLines,
                         {QStringLiteral("type"), QStringLiteral("  TA = record"), QStringLiteral("    FX, FYSwept: Integer;"),
                          QStringLiteral("  end;")},
                         QStringLiteral("FY"), QStringLiteral("FYSwept"), {{2, 3}}, ""},
        // Another name of the group lost, or the type changed: other code.
        TRenameCheckCase{"GroupedFieldLosesAName", GroupLines,
                         {QStringLiteral("type"), QStringLiteral("  TA = record"), QStringLiteral("    FYSwept: Integer;"),
                          QStringLiteral("  end;")},
                         QStringLiteral("FY"), QStringLiteral("FYSwept"), {{2, 3}},
                         "rename rewrote a heading into other code"},
        TRenameCheckCase{"HeadingGetsOtherType",
                         {QStringLiteral("  TB = class"), QStringLiteral("    FX: Integer;"), QStringLiteral("  end;")},
                         {QStringLiteral("  TB = class"), QStringLiteral("    FXSwept: Cardinal;"), QStringLiteral("  end;")},
                         QStringLiteral("FX"), QStringLiteral("FXSwept"), {{1, 1}}, "rename rewrote a heading into other code"},
        // A heading's directive lost by the rewrite.
        TRenameCheckCase{"HeadingLosesDirective",
                         {QStringLiteral("    function Get: Pointer;"), QStringLiteral("    {$ifdef HASINLINE}inline;{$endif}")},
                         {QStringLiteral("    function GetSwept: Pointer; inline;{$endif}")}, QStringLiteral("Get"),
                         QStringLiteral("GetSwept"), {{0, 1}}, "rename moved or lost a comment or directive of a heading"},
        // A line that is no heading changed in more than the name.
        TRenameCheckCase{"OtherLineChanged",
                         {QStringLiteral("begin"), QStringLiteral("  FX := 1;"), QStringLiteral("  Y := 2;"), QStringLiteral("end;")},
                         {QStringLiteral("begin"), QStringLiteral("  FXSwept := 1;"), QStringLiteral("  Y := 3;"),
                          QStringLiteral("end;")},
                         QStringLiteral("FX"), QStringLiteral("FXSwept"), {}, "rename changed more than the name"}),
    [](const ::testing::TestParamInfo<TRenameCheckCase>& Info) { return std::string(Info.param.Name); });

// Whole units of tests/data/editing-real-code through the sweep: every command on every class
// passes or refuses, and keeps the meaning of the unit (EditingSweepMeaning.h). variant.pas: a field rename that also renames the field in the comments
// of a variant part (as the rename options say) keeps every item of the record. sec.pas: an
// implementation section that stands in a block of its own receives the new bodies inside it.
class EditingSweepUnits : public editing_sweep::EditingSweepTest {};

TEST_F(EditingSweepUnits, SmallUnitsPassTheSweep) {
  for (const char* unit : {"variant.pas", "sec.pas", "wrap.pas", "heads.pas"}) {
    SCOPED_TRACE(unit);
    editing_sweep::TSweepTotals totals;
    SweepUnit(TestDataDir() + QStringLiteral("/editing-real-code/") + QString::fromUtf8(unit), {}, totals);
    EXPECT_GT(totals.Passed, 0);
    EXPECT_EQ(totals.Failed, 0) << totals.Failures.join(u'\n').toStdString();
    EXPECT_EQ(totals.MeaningFailed, 0) << totals.MeaningFailures.join(u'\n').toStdString();
  }
}

// Units with attributes, which Free Pascal does not compile, through every command and code
// wizard of the compile check on every class (the sorters among them), each judged by the
// sweep's checks and the meaning check as the compile check judges them; the faults not mended
// yet are the rows of known-failures.txt of these units.
TEST_F(EditingSweepUnits, WizardsKeepTheAttributesOfUnitsFreePascalDoesNotRead) {
  const QStringList units = {QStringLiteral("editing-sweep/idioms/attrs.pas"), QStringLiteral("editing-real-code/weak.pas")};
  QStringList errors;
  const std::map<QString, QString> known = editing_sweep::ParseKnownFailures(
      LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/known-failures.txt")), errors);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  editing_sweep::TSweepTotals totals;
  editing_sweep::TSweepSettings settings;
  settings.ClassesPerCommand = 1000;
  const TempDir scratch;
  // The results are not compiled: the units do not compile as read.
  TFpcCompilePool pool(scratch.Path(), 1);
  std::vector<editing_sweep::TPendingCompile> pending;
  for (const QString& unit : units)
    CompileSweepUnit(TestDataDir() + u'/' + unit, {QStringLiteral("-Mdelphi")}, settings, totals, pool, pending);
  EXPECT_GT(totals.MeaningChecked, 0);
  const editing_sweep::TListedFailures listed = editing_sweep::JudgeListed(
      totals, QSet<QString>(units.begin(), units.end()),
      {QStringLiteral("compile changes"), QStringLiteral("compile meaning")}, known, {});
  EXPECT_TRUE(listed.Unlisted.isEmpty()) << listed.Unlisted.join(u'\n').toStdString();
  EXPECT_TRUE(listed.Stale.isEmpty()) << "known failures that no longer fail (take them off known-failures.txt):\n"
                                      << listed.Stale.join(u'\n').toStdString();
}

}  // namespace editing_sweep_check
}  // namespace kyx::test
