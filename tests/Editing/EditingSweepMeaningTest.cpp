// The editing sweep's meaning check and its lists. The check: a table of units before and
// after a change, with what the command may change (the member it names), and what the check
// must say of it. The lists: which failure a row of known-failures.txt or compile-exceptions.txt
// excuses, and which row a shard finds stale.
#include "Editing/EditingSweep.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kyx::test {
namespace editing_sweep_meaning {

using editing_sweep::TMeaningLicence;

// One row of the meaning table. The texts are plain C pointers that a row does not own: they point
// at string literals or at strings held by Keep, so a row can be copied freely but must not be
// given the c_str() of a temporary.
struct TMeaningCase {
  // Becomes the test's name through the lambda at the end of the suite, so it must be unique in
  // the table and hold only letters, digits and underscores, as gtest demands.
  const char* Name;
  // Mostly Layout or Variant as it stands. A row whose starting point differs, such as
  // AttributeLeftBehindByADeletion, edits this side too.
  const char* Before;
  const char* After;
  // A row that writes {} here gets Kind None with empty names, so any difference in meaning must
  // be reported.
  TMeaningLicence Licence;
  // The start of what the check says; empty: the meaning is kept.
  const char* Expected;
};

// Cuts at each line feed and keeps empty pieces, so a text that ended in a line feed would gain an
// empty last line. The raw strings below start right at "unit" and stop at "end.", so they gain
// none.
QStringList Lines(const char* Text) { return QString::fromUtf8(Text).split(u'\n'); }

// Takes WithParamInterface and not TestWithParam because EditingSweepTest already has to be a
// gtest fixture; TestWithParam would bring in a second ::testing::Test base.
class EditingSweepMeaningCheck : public editing_sweep::EditingSweepTest,
                                 public ::testing::WithParamInterface<TMeaningCase> {};

// Runs once per row: first it makes sure both texts were really built, then it lets the check
// compare them under the row's licence and holds the answer against the expected start.
TEST_P(EditingSweepMeaningCheck, JudgesTheChange) {
  const TMeaningCase& c = GetParam();
  // Replaced returns this marker in place of a unit when a search text was not found. ASSERT ends
  // the row here; going on would judge a one-line marker and not the change the row describes.
  ASSERT_FALSE(QString::fromUtf8(c.Before).startsWith(QStringLiteral("missing: "))) << c.Before;
  ASSERT_FALSE(QString::fromUtf8(c.After).startsWith(QStringLiteral("missing: "))) << c.After;
  const QString problem = MeaningChange(Lines(c.Before), Lines(c.After), c.Licence);
  // Only the start is compared, so a row can pin down as much as it cares about: "record TVarData:
  // field 1" leaves the rest of the message free, while other rows spell out both the old and the
  // new field.
  const QString expected = QString::fromUtf8(c.Expected);
  // The empty case needs its own branch: startsWith is true for an empty prefix, so a row that
  // expects no problem would otherwise pass whatever the check reported.
  if (expected.isEmpty())
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
  else
    EXPECT_TRUE(problem.startsWith(expected)) << "got: " << problem.toStdString();
}

// A record with methods and visibility sections, an object, a class with attributes.
const char* const Layout = R"(unit lay;
interface
type
  TVarData = record
  private
    Kind: word;
    Flags: word;
    Count: integer;
  public
    function IsEmpty: boolean;
    procedure Clear;
  end;
  TTimer = object
    FStart, FStop: int64;
    procedure Start;
  end;
  IFoo = interface(IUnknown) [SID_IFoo]
    procedure Foo;
  end;
  TNode = class
  private
    [weak] FOwner: IInterface;
    FName: string;
  public
    [SomeAttr(1)] procedure SetName(const Value: string);
    procedure Reset;
  end;
implementation
end.)";

// Text with each first occurrence replaced; a text that lacks one says so (the test fails on it).
std::string Replaced(const char* Text, std::initializer_list<std::pair<const char*, const char*>> Pairs) {
  // Works on a copy, so the shared base text is unchanged for the other rows.
  std::string s = Text;
  // The pairs run in order, and each one searches the text as the pairs before it left it.
  // RecordFieldToAnotherSection relies on two steps: the first deletes "    Kind: word;\n", the
  // second puts the same line in behind "public".
  for (const auto& [from, to] : Pairs) {
    // Finds the first match only, compared byte for byte with blanks and line feeds. A search text
    // that occurs more than once needs enough of its surroundings to hit the right place, as "
    // public\n    function IsEmpty" does in Layout, where "public" stands in two types.
    const size_t at = s.find(from);
    // Gives up at the first pair that does not match and drops the edits already made, so that a
    // half-changed unit cannot pass for the intended one. After an edit to Layout or Variant, this
    // marker shows which rows still look for the old text.
    if (at == std::string::npos) return std::string("missing: ") + from;
    s.replace(at, std::string(from).size(), to);
  }
  return s;
}

// The case texts live as long as the test program.
const char* Keep(std::string Text) {
  // Holds pointers to strings and not the strings themselves: when the vector grows it moves only
  // the pointers, so addresses handed out earlier stay valid. In a vector of strings, a short text
  // stored inside the string object would move with it.
  static std::vector<std::unique_ptr<std::string>> texts;
  texts.push_back(std::make_unique<std::string>(std::move(Text)));
  // Valid as long as nobody changes the string; only this pointer leaves the function, and it is
  // const.
  return texts.back()->c_str();
}

// Returns a pointer that a row can store directly. Without Keep, the string made by Replaced would
// be gone before the test body reads it.
const char* LayoutWith(std::initializer_list<std::pair<const char*, const char*>> Pairs) {
  return Keep(Replaced(Layout, Pairs));
}

const char* const Variant = R"(unit vr;
interface
type
  TOuter = record
  type
    TInner = record
      A, B: byte;
    end;
  var
    Tag: TInner;
    case Kind: byte of
      0: (I: integer; J: integer);
      1: (D: double;
          case boolean of
            false: (P: pointer);
            true: (Q: pointer));
  end;
  TWide = packed record
    X: integer;
    {$ifdef BIG}
    Y: int64;
    {$endif}
    Z: record S, T: byte; end;
  end;
  {$ifdef SMALL}
  TDup = record
    Lo, Hi: word;
  end;
  {$else}
  TDup = record
    Lo, Hi: longword;
  end;
  {$endif}
implementation
end.)";

// The same as LayoutWith, but for the rows on variants, nested and anonymous records and
// conditional blocks.
const char* VariantWith(std::initializer_list<std::pair<const char*, const char*>> Pairs) {
  return Keep(Replaced(Variant, Pairs));
}

// NewName matters only for Rename, so the other kinds leave it out. AddField rows pass an empty
// Name as well, since the licence covers one new field of the type whatever it is called. For a
// group, Name is the whole list: "FStart, FStop".
TMeaningLicence Licence(TMeaningLicence::TKind Kind, const char* Class, const char* Name, const char* NewName = "") {
  // The values go in by position: Kind, ClassPath, Name, NewName. Three of them are QStrings, so a
  // changed order in the struct would still compile and silently swap them.
  return {Kind, QString::fromUtf8(Class), QString::fromUtf8(Name), QString::fromUtf8(NewName)};
}

// Field numbers start at 1 and count names, not lines: "FStart, FStop: int64;" is two fields. So
// GroupSplit is accepted, while a split that puts FStop first is reported at field 1. Several rows
// come in pairs that mark a licence's edge: Move lets Kind change its place but not its type from
// word to byte, and a Rename for TTimer does not excuse the same rename in TVarData. Class fields
// may change their order, since only records and objects have their layout compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditingSweepMeaningCheck,
    ::testing::Values(
        // Detected: the layout, the types, the attributes.
        TMeaningCase{"RecordFieldsReordered", Layout,
                     LayoutWith({{"    Kind: word;\n    Flags: word;", "    Flags: word;\n    Kind: word;"}}), {},
                     "record TVarData: field 1 \"kind: word\" became \"flags: word\""},
        TMeaningCase{"RecordFieldToAnotherSection", Layout,
                     LayoutWith({{"    Kind: word;\n", ""}, {"  public\n    function IsEmpty", "  public\n    Kind: word;\n    function IsEmpty"}}),
                     {}, "record TVarData: field 1"},
        TMeaningCase{"ObjectGroupSplitInOtherOrder", Layout, LayoutWith({{"FStart, FStop: int64;", "FStop: int64;\n    FStart: int64;"}}),
                     {}, "object TTimer: field 1"},
        TMeaningCase{"FieldTypeChanged", Layout, LayoutWith({{"Count: integer;", "Count: int64;"}}), {},
                     "record TVarData: field 3 \"count: integer\" became \"count: int64\""},
        TMeaningCase{"AttributeDropped", Layout, LayoutWith({{"[weak] FOwner", "FOwner"}}), {},
                     "the attribute [weak] on TNode.fowner is gone"},
        TMeaningCase{"AttributeMovedToAnotherMember", Layout,
                     LayoutWith({{"[weak] FOwner: IInterface;\n    FName", "FOwner: IInterface;\n    [weak] FName"}}), {},
                     "the attribute [weak] on TNode.fowner moved to [weak] on TNode.fname"},
        TMeaningCase{"MethodAttributeMovedToAnotherMethod", Layout,
                     LayoutWith({{"[SomeAttr(1)] procedure SetName", "procedure SetName"},
                                 {"procedure Reset;", "[SomeAttr(1)] procedure Reset;"}}),
                     {}, "the attribute [someattr(1)] on TNode.setname moved to"},
        TMeaningCase{"AttributeArgumentChanged", Layout, LayoutWith({{"[SomeAttr(1)]", "[SomeAttr(2)]"}}), {},
                     "the attribute [someattr(1)] on TNode.setname is gone"},
        TMeaningCase{"NestedRecordFieldsReordered", Variant, VariantWith({{"A, B: byte;", "B, A: byte;"}}), {},
                     "record TOuter.TInner: field 1"},
        TMeaningCase{"VariantFieldsReordered", Variant, VariantWith({{"0: (I: integer; J: integer)", "0: (J: integer; I: integer)"}}),
                     {}, "record TOuter: field 3 \"i: integer (in case kind: byte of 0)\" became \"j: integer"},
        TMeaningCase{"FieldMovedIntoOtherVariant", Variant,
                     VariantWith({{"false: (P: pointer);\n            true: (Q: pointer)", "false: (P: pointer; Q: pointer);\n            true: ()"}}),
                     {}, "record TOuter: field 7 \"q: pointer (in case kind: byte of 1 / case boolean of true)\""},
        TMeaningCase{"FieldOutOfItsConditionalBlock", Variant,
                     VariantWith({{"    {$ifdef BIG}\n    Y: int64;\n    {$endif}\n", "    Y: int64;\n"}}), {},
                     "record TWide: field 2 \"y: int64 (under {$ifdef big})\" became \"y: int64\""},
        TMeaningCase{"AnonymousRecordFieldsReordered", Variant, VariantWith({{"S, T: byte;", "T, S: byte;"}}), {},
                     "record TWide: field 3 \"z: record s,t:byte;end\""},
        TMeaningCase{"FieldAddedBehindTheVariantPart", Variant,
                     VariantWith({{"            true: (Q: pointer));\n  end;", "            true: (Q: pointer));\n  private\n    Extra: byte;\n  end;"}}),
                     Licence(TMeaningLicence::AddField, "TOuter", ""),
                     "record TOuter: a field stands behind the variant part: \"extra: byte (in behind the variant part)\""},
        TMeaningCase{"AttributeAddedAboveAnUnchangedMember", Layout,
                     LayoutWith({{"    FName: string;", "    [weak]\n\n    FName: string;"}}), {},
                     "an attribute came in: [weak] on TNode.fname"},
        TMeaningCase{"FieldTypeChangedAmongOtherTypes", Variant, VariantWith({{"    Tag: TInner;", "    Tag: TTimer;"}}), {},
                     "record TOuter: field 1 \"tag: tinner\" became \"tag: ttimer\""},
        // The deleted method's attribute left behind: it stands on the next method now.
        TMeaningCase{"AttributeLeftBehindByADeletion",
                     LayoutWith({{"[SomeAttr(1)] procedure SetName", "[SomeAttr(1)]\n    procedure SetName"}}),
                     LayoutWith({{"[SomeAttr(1)] procedure SetName(const Value: string);\n", "[SomeAttr(1)]\n"}}),
                     Licence(TMeaningLicence::Remove, "TNode", "SetName"),
                     "an attribute came in: [someattr(1)] on TNode.reset"},
        TMeaningCase{"FieldAddedWithoutLicence", Layout, LayoutWith({{"    Count: integer;\n", "    Count: integer;\n    Extra: byte;\n"}}),
                     {}, "record TVarData: a field \"extra: byte\" came in at 4"},
        TMeaningCase{"RenameOfAnotherType", Layout, LayoutWith({{"    Kind: word;", "    KindSwept: word;"}}),
                     Licence(TMeaningLicence::Rename, "TTimer", "Kind", "KindSwept"), "record TVarData: field 1"},
        TMeaningCase{"MovedFieldChangedType", Layout,
                     LayoutWith({{"    Kind: word;\n    Flags: word;", "    Flags: word;\n    Kind: byte;"}}),
                     Licence(TMeaningLicence::Move, "TVarData", "Kind"), "record TVarData: the moved field changed"},
        // Accepted: what the command names, and what does not change the meaning.
        TMeaningCase{"FieldRenamed", Layout, LayoutWith({{"    Kind: word;", "    KindSwept: word;"}}),
                     Licence(TMeaningLicence::Rename, "TVarData", "Kind", "KindSwept"), ""},
        TMeaningCase{"AttributedFieldRenamed", Layout, LayoutWith({{"[weak] FOwner", "[weak] FOwnerSwept"}}),
                     Licence(TMeaningLicence::Rename, "TNode", "FOwner", "FOwnerSwept"), ""},
        TMeaningCase{"FieldAdded", Layout, LayoutWith({{"    Count: integer;\n", "    Count: integer;\n    Extra: byte;\n"}}),
                     Licence(TMeaningLicence::AddField, "TVarData", ""), ""},
        TMeaningCase{"GroupedFieldMovedByHand", Layout,
                     LayoutWith({{"    FStart, FStop: int64;\n    procedure Start;", "    procedure Start;\n    FStart, FStop: int64;"}}),
                     Licence(TMeaningLicence::Move, "TTimer", "FStart, FStop"), ""},
        TMeaningCase{"InterfaceMethodDeletedBesideItsGuid", Layout, LayoutWith({{"    procedure Foo;\n", ""}}),
                     Licence(TMeaningLicence::Remove, "IFoo", "Foo"), ""},
        TMeaningCase{"MemberMovedByHand", Layout,
                     LayoutWith({{"    Kind: word;\n    Flags: word;", "    Flags: word;\n    Kind: word;"}}),
                     Licence(TMeaningLicence::Move, "TVarData", "Kind"), ""},
        TMeaningCase{"AttributedMethodDeleted", Layout, LayoutWith({{"    [SomeAttr(1)] procedure SetName(const Value: string);\n", ""}}),
                     Licence(TMeaningLicence::Remove, "TNode", "SetName"), ""},
        TMeaningCase{"RecordMethodsReordered", Layout,
                     LayoutWith({{"    function IsEmpty: boolean;\n    procedure Clear;", "    procedure Clear;\n    function IsEmpty: boolean;"}}),
                     {}, ""},
        TMeaningCase{"ClassFieldsReordered", Layout,
                     LayoutWith({{"[weak] FOwner: IInterface;\n    FName: string;", "FName: string;\n    [weak] FOwner: IInterface;"}}),
                     {}, ""},
        TMeaningCase{"TypeOfEachBranchUnchanged", Variant, VariantWith({{"A, B: byte;", "A, B: byte; "}}), {}, ""},
        TMeaningCase{"TypeOfTheSecondBranchChanged", Variant, VariantWith({{"Lo, Hi: longword;", "Hi, Lo: longword;"}}), {},
                     "record TDup: field 1 \"lo: longword (under {$ifdef small} / {$else})\""},
        TMeaningCase{"BodyChangedFarFromTheRecords", Layout, LayoutWith({{"implementation\n", "implementation\nvar\n  Count: integer;\n"}}),
                     {}, ""},
        TMeaningCase{"GroupSplit", Layout, LayoutWith({{"FStart, FStop: int64;", "FStart: int64;\n    FStop: int64;"}}), {},
                     ""},
        TMeaningCase{"AttributeOnItsOwnLine", Layout, LayoutWith({{"[weak] FOwner", "[weak]\n    FOwner"}}), {}, ""}),
    [](const ::testing::TestParamInfo<TMeaningCase>& Info) { return std::string(Info.param.Name); });

// --- the lists --------------------------------------------------------------------------------

const QString Unit = QStringLiteral("/src/a.pas");

// One row of the list table: the text of both list files, the failures a shard collected, and how
// many failures and list rows must be left over once the two are matched.
struct TListCase {
  const char* Name;
  // Rows of known-failures.txt and compile-exceptions.txt.
  const char* Known;
  // A row here has its fourth part split by "|": the compiler message it excuses, then the reason.
  const char* Exceptions;
  // The shard's failure lines.
  QStringList Failures;
  // These lines say "meaning:" in a compile check's shard too; the shard's kind, not the line,
  // decides whether a "meaning" or a "compile meaning" row applies.
  QStringList MeaningFailures;
  QStringList CompileFailures;
  // Whether the shard is a compile check's.
  bool Compile;
  // Counts failure lines that no row excuses, over all three lists: one changes failure and one
  // meaning failure beside an unrelated exception give 2.
  int Unlisted;
  // Counts list rows that this shard should have needed but did not. A row that misses its failure
  // shows up in both numbers, as in ExceptionDoesNotExcuseAnotherMessage with 1 and 1.
  int Stale;
};

// Needs nothing from the sweep's own fixture: the lists are judged from texts and totals filled in
// by hand, with no unit read.
class EditingSweepListedFailures : public ::testing::TestWithParam<TListCase> {};

// Parses both lists, fills in the totals as a shard would have, and compares only the number of
// leftovers; the leftovers themselves are printed when a number is wrong.
TEST_P(EditingSweepListedFailures, ExcuseOnlyWhatTheyName) {
  const TListCase& c = GetParam();
  QStringList errors;
  const auto known = editing_sweep::ParseKnownFailures(QString::fromUtf8(c.Known), errors);
  const auto exceptions = editing_sweep::ParseCompileExceptions(QString::fromUtf8(c.Exceptions), errors);
  // A mistyped row in the table is reported here as such, and not just as a puzzling count further
  // down. Empty list texts must parse without an error as well.
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  editing_sweep::TSweepTotals totals;
  totals.Failures = c.Failures;
  totals.MeaningFailures = c.MeaningFailures;
  totals.CompileFailures = c.CompileFailures;
  // The checks this shard ran, in the words the rows use. They limit which rows can match or be
  // stale: in CompileRowsAreTheCompileChecks a "compile meaning" row meets a plain shard, so the
  // failure stays unlisted (1) but the row is not stale (0).
  const QStringList checks = c.Compile ? QStringList{QStringLiteral("compile changes"), QStringLiteral("compile meaning")}
                                       : QStringList{QStringLiteral("changes"), QStringLiteral("meaning")};
  // The shard covers only /src/a.pas. An exception for /src/b.pas is therefore not stale here,
  // although nothing matches it.
  const editing_sweep::TListedFailures listed = editing_sweep::JudgeListed(totals, {Unit}, checks, known, exceptions);
  EXPECT_EQ(listed.Unlisted.size(), c.Unlisted) << listed.Unlisted.join(u'\n').toStdString();
  EXPECT_EQ(listed.Stale.size(), c.Stale) << listed.Stale.join(u'\n').toStdString();
}

// The message is only a part of what the compiler printed: the row has neither the position
// "a.pas(9,3)" nor the quoted name, so it still fits when the error moves to another line.
const char* const WithRow = "/src/a.pas: class TA: Convert With Statement: Identifier not found | left to the user";
const QString WithFailure =
    QStringLiteral("/src/a.pas: class TA: Convert With Statement: does not compile: a.pas(9,3) Error: Identifier not found \"X\"");

// Each way a row can miss has its own case: another message, another class, another check, a unit
// outside the shard, or a failure that no longer occurs. A known-failures row with just unit,
// class and command stands for the "changes" check, as ChangesRowOfThreeParts shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditingSweepListedFailures,
    ::testing::Values(
        TListCase{"ExceptionExcusesItsMessage", "", WithRow, {}, {}, {WithFailure}, true, 0, 0},
        TListCase{"ExceptionDoesNotExcuseAnotherMessage", "", WithRow, {}, {},
                  {QStringLiteral("/src/a.pas: class TA: Convert With Statement: does not compile: a.pas(9,3) Error: "
                                  "Illegal expression")},
                  true, 1, 1},
        TListCase{"ExceptionDoesNotExcuseTheSweepsChecks", "", WithRow,
                  {QStringLiteral("/src/a.pas: class TA: Convert With Statement: changed a line outside the lines")},
                  {QStringLiteral("/src/a.pas: class TA: Convert With Statement: meaning: record TA: field 1")}, {}, true, 2, 1},
        TListCase{"ExceptionOfAnotherClass", "", WithRow, {}, {},
                  {QStringLiteral("/src/a.pas: class TB: Convert With Statement: does not compile: Error: Identifier not found")},
                  true, 1, 1},
        TListCase{"ExceptionOfAUnitOutsideTheShard", "",
                  "/src/b.pas: class TA: Convert With Statement: Identifier not found | left to the user", {}, {}, {}, true,
                  0, 0},
        TListCase{"KnownMeaningRow", "/src/a.pas: class TA: Sort Class: meaning: the sorter orders record fields", "", {},
                  {QStringLiteral("/src/a.pas: class TA: Sort Class: meaning: record TA: field 1")}, {}, false, 0, 0},
        TListCase{"MeaningRowDoesNotExcuseChanges", "/src/a.pas: class TA: Sort Class: meaning: the sorter orders fields", "",
                  {QStringLiteral("/src/a.pas: class TA: Sort Class: changed a line outside the lines")}, {}, {}, false, 1, 1},
        TListCase{"ChangesRowOfThreeParts", "/src/a.pas: class TA: Move Member", "",
                  {QStringLiteral("/src/a.pas: class TA: Move Member: new lines outside the lines the command names")}, {}, {},
                  false, 0, 0},
        TListCase{"KnownRowNoLongerFails", "/src/a.pas: class TA: Sort Class: meaning: the sorter orders record fields", "",
                  {}, {}, {}, false, 0, 1},
        TListCase{"CompileRowsAreTheCompileChecks", "/src/a.pas: class TA: Add Field: compile meaning: fields move", "",
                  {}, {QStringLiteral("/src/a.pas: class TA: Add Field: meaning: record TA: field 1")}, {}, false, 1, 0},
        TListCase{"CompileMeaningRow", "/src/a.pas: class TA: Add Field: compile meaning: fields move", "", {},
                  {QStringLiteral("/src/a.pas: class TA: Add Field: meaning: record TA: field 1")}, {}, true, 0, 0},
        TListCase{"CompileMeaningRowNoLongerFails", "/src/a.pas: class TA: Add Field: compile meaning: fields move", "",
                  {}, {}, {}, true, 0, 1}),
    [](const ::testing::TestParamInfo<TListCase>& Info) { return std::string(Info.param.Name); });

// A malformed row must give exactly one error and no entry, so that a slip in a list file is
// reported and cannot excuse a failure.
TEST(EditingSweepListRows, RowsWithoutTheirPartsAreErrors) {
  // In turn: a check without a reason, a check name that does not exist, and a row without its
  // class part.
  for (const char* row : {"/src/a.pas: class TA: Sort Class: meaning", "/src/a.pas: class TA: Sort Class: ordering: reason",
                          "/src/a.pas: Sort Class"}) {
    // A new list for each row, so that the size of 1 below counts this row's error alone.
    QStringList errors;
    EXPECT_TRUE(editing_sweep::ParseKnownFailures(QString::fromUtf8(row), errors).empty()) << row;
    EXPECT_EQ(errors.size(), 1) << row;
  }
  // In turn: no "|" to part message from reason, a message of blanks only, and nothing behind the
  // "|". An exception needs both parts, the message to match on and the reason for the reader.
  for (const char* row : {"/src/a.pas: class TA: Convert With Statement: the reason alone",
                          "/src/a.pas: class TA: Convert With Statement:  | a reason without a message",
                          "/src/a.pas: class TA: Convert With Statement: Identifier not found | "}) {
    QStringList errors;
    EXPECT_TRUE(editing_sweep::ParseCompileExceptions(QString::fromUtf8(row), errors).empty()) << row;
    EXPECT_EQ(errors.size(), 1) << row;
  }
}

}  // namespace editing_sweep_meaning
}  // namespace kyx::test
