// The class member editor's prolog editor over a documentation parser, the default sorting of
// a unit's classes through the class-body sorter, and the bookmark after "Add Procedure".
#include "Editing/EditingHooks.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/KyxPrologEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/ProcItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace kyx::test {
namespace prolog_editors {

// Runs editing operations on small Pascal units and checks the text buffer they leave behind, with
// two hooks replaced by test code. CreateDocParser supplies a parser that copies what it is handed
// into a record owned by the fixture, so a test sets the answer there first and reads the
// observations afterwards. PascalSorter supplies a sorter that rebuilds a class body from its
// members' current lines and logs the order it was given. The sorting fixture extends the prolog
// one with an application exception handler, which separates errors that are reported from errors
// thrown to the caller.
const QString PrologFixture = QStringLiteral("designer/prolog.pas");
// The routine of the edit tests: its declaration starts in the first column.
const QStringList PrologEditUnit = {"unit prolog;", "", "interface", "", "\t// Sums the values.  ",
                                    "procedure Sum(A, B: Integer);", "", "implementation", "",
                                    "procedure Sum(A, B: Integer);", "begin", "end;", "", "end."};
const QString SortingFixture = QStringLiteral("designer/sorting.pas");

// What the test parser saw, and how it answers.
struct TDocParserRecord {
  QStringList Extracted;  // the prolog lines handed to ExtractRelativeDocs
  bool Attached = false;
  // Starts at a value no test expects, so a commit that never sets the indentation cannot pass by
  // accident.
  int Indention = -100;
  int Commits = 0;
  bool Modified = false;  // the answer of GetModified
};

// A documentation parser that, when modified, writes one "///" line at its indentation.
class TRecordingDocParser : public IKyxDocParser {
public:
  // Keeps a reference, not a copy: the record has to outlive the parser, and its contents stay
  // readable after the editor has released the parser.
  explicit TRecordingDocParser(TDocParserRecord& ARecord) : FRecord(ARecord) {}
  void ExtractRelativeDocs(TCodeItem*, TStrings* Prolog, bool Attach, int) override {
    FRecord.Extracted = Prolog->ToStringList();
    FRecord.Attached = Attach;
  }
  bool CommitDocumentation(TCodeItem*, TStrings* Prolog, int) override {
    // Counted before the early return, so commits that change nothing are counted too.
    ++FRecord.Commits;
    if (!FRecord.Modified) return false;
    // The old lines are dropped first, so the new prolog is exactly one line. With an indentation
    // of 4 it is four blanks followed by the "///" text.
    Prolog->Clear();
    Prolog->Add(QString(FRecord.Indention, u' ') + QStringLiteral("/// Adds two values."));
    return true;
  }
  bool GetModified() override { return FRecord.Modified; }
  void SetIndention(int Value) override { FRecord.Indention = Value; }

private:
  TDocParserRecord& FRecord;
};

class KyxPrologEditorTest : public JarnexMemberEditorTest {
protected:
  TDocParserRecord Parser;
  void InstallDocParser() {
    // Every parser made through the hook writes to the same record, so a later one overwrites what
    // an earlier one stored. The lambda holds the fixture's address and must not be called after
    // the fixture is gone.
    EditingHooks().CreateDocParser = [this] { return std::make_unique<TRecordingDocParser>(Parser); };
  }
  // Takes the first routine among the module's direct children that has an implementation linked
  // to it, which picks the interface declaration. When there is none it records a failure and
  // returns null; the failure does not stop the calling test, so a caller that dereferences the
  // result has to check it.
  TProcItem* SumDeclaration() const {
    for (int i = 0; i < CurrentLink()->Module()->ChildCount(); ++i)
      if (auto* proc = dynamic_cast<TProcItem*>(CurrentLink()->Module()->Children(i)); proc && proc->Impl()) return proc;
    ADD_FAILURE() << "no declaration of Sum";
    return nullptr;
  }
};

// --- the prolog editor ----------------------------------------------------------------------------

TEST_F(KyxPrologEditorTest, AnEditThatLeavesTheDocumentationAloneKeepsTheProlog) {
  // The built-in parser finds nothing and changes nothing: the tab and the trailing blanks stay.
  TTextModuleLink& L = LinkText(PrologEditUnit);
  const QStringList before = L.Buffer()->ToStringList();
  L.Editor()->EditItem(SumDeclaration());
  EXPECT_EQ(L.Buffer()->ToStringList(), before);
  EXPECT_EQ(L.Buffer()->ToStringList().at(4), QStringLiteral("\t// Sums the values.  "));
}

TEST_F(KyxPrologEditorTest, ADialogThatChangedTheDocumentationHasTheNewPrologWritten) {
  InstallDocParser();
  Parser.Modified = true;
  TTextModuleLink& L = LinkText(PrologEditUnit);
  // Copied before the edit and changed at index 4 alone, so the comparison also proves that every
  // other line of the unit is untouched.
  QStringList expected = L.Buffer()->ToStringList();
  L.Editor()->EditItem(SumDeclaration());
  // The parser receives the line raw, with its leading tab and its two trailing blanks.
  EXPECT_EQ(Parser.Extracted, QStringList{QStringLiteral("\t// Sums the values.  ")});
  EXPECT_TRUE(Parser.Attached);
  // The routine editor commits with the routine's own indentation.
  expected[4] = QStringLiteral("/// Adds two values.");
  EXPECT_EQ(L.Buffer()->ToStringList(), expected);
}

// One row of the table: Indention is the argument passed to Commit, either a number of columns or
// one of the two special constants, and Expected is the column the parser must be told.
struct TCommitIndentionCase {
  const char* Name;
  int Indention;
  int Expected;
};

class KyxPrologCommits : public KyxPrologEditorTest, public ::testing::WithParamInterface<TCommitIndentionCase> {};

TEST_P(KyxPrologCommits, SetTheIndentionOfTheDocumentation) {
  const TCommitIndentionCase& c = GetParam();
  InstallDocParser();
  Parser.Modified = true;
  TTextModuleLink& L = Link(PrologFixture);
  TProcItem* sum = SumDeclaration();
  ASSERT_NE(sum, nullptr);
  // Gives the item an indentation that differs from the one in the text. FromItem must then yield
  // 1 while FromCode yields 4, so mixing up the two sources shows.
  sum->SetIndention(1);
  TModuleEditBatch batch(*L.Editor());
  std::unique_ptr<IPrologEditor> prolog = Jarnex(L).CreatePrologEditor(sum);
  ASSERT_NE(dynamic_cast<TKyxPrologEditor*>(prolog.get()), nullptr);
  EXPECT_TRUE(prolog->Modified());
  prolog->Commit(c.Indention);
  EXPECT_EQ(Parser.Indention, c.Expected);
  EXPECT_EQ(Parser.Commits, 1);
  // The editor's own prolog list is checked here, not the buffer. For the row "Given" it holds six
  // blanks before the "///" text.
  EXPECT_EQ(prolog->Prolog()->ToStringList(),
            QStringList{QString(c.Expected, u' ') + QStringLiteral("/// Adds two values.")});
}

// The declaration's line is "\t  procedure Sum...": the tab reaches column 2 (tab width 2).
INSTANTIATE_TEST_SUITE_P(Table, KyxPrologCommits,
                         ::testing::Values(TCommitIndentionCase{"FromItem", PrologIndentionFromItem, 1},
                                           TCommitIndentionCase{"FromCode", PrologIndentionFromCode, 4},
                                           TCommitIndentionCase{"Given", 6, 6}, TCommitIndentionCase{"Zero", 0, 0}),
                         [](const ::testing::TestParamInfo<TCommitIndentionCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// Parser.Modified keeps its default of false, so CommitDocumentation returns before touching the
// list and the original line survives with its tab and trailing blanks.
TEST_F(KyxPrologEditorTest, WithoutChangedDocumentationTheCommitLeavesThePrologLines) {
  InstallDocParser();
  TTextModuleLink& L = Link(PrologFixture);
  TModuleEditBatch batch(*L.Editor());
  std::unique_ptr<IPrologEditor> prolog = Jarnex(L).CreatePrologEditor(SumDeclaration());
  prolog->Commit(PrologIndentionFromCode);
  EXPECT_FALSE(prolog->Modified());
  EXPECT_EQ(prolog->Prolog()->ToStringList(), QStringList{QStringLiteral("\t// Sums the values.  ")});
}

// --- default sorting ------------------------------------------------------------------------------

class KyxDefaultSortTest : public KyxPrologEditorTest {
protected:
  QStringList Sorted;        // "<class>:<members in the order given>"
  QString FailingClass;      // the sorter raises for this class
  int Reported = 0;          // errors that reached the application's exception handler
  QStringList ReportedTexts;

  void SetUp() override {
    KyxPrologEditorTest::SetUp();
    // The body is the members' own lines in the order the sort gave.
    EditingHooks().PascalSorter = [this](TCodeItem* Container, TList& Members, QString& Text, TModuleEditor* Editor) {
      // Raised before anything is logged, so a failing class never appears in Sorted and its body
      // text is not set.
      if (Container->Name() == FailingClass) throw EKvToolsException(QStringLiteral("Cannot sort ") + Container->Name());
      QStringList names;
      QStringList lines;
      for (int i = 0; i < Members.Count(); ++i) {
        auto* member = static_cast<TCodeItem*>(Members.Get(i));
        names << member->Name();
        // EndLine is included, so a member that spans several lines moves as a block. The lines
        // are read from the editor during the sort and therefore reflect edits made to classes
        // handled earlier.
        for (int line = member->StartLine(); line <= member->EndLine(); ++line) lines << Editor->GetCodeLine(line);
      }
      Sorted << Container->Name() + u':' + names.join(u',');
      Text = lines.join(QStringLiteral("\r\n"));
    };
    // The previous handler is kept for TearDown. The new one captures the fixture, so leaving it
    // installed would let later errors call into a destroyed object.
    FPrevious = SetApplicationExceptionHandler([this](const std::exception& E) {
      ++Reported;
      ReportedTexts << ExceptionMessage(E);
    });
  }
  void TearDown() override {
    SetApplicationExceptionHandler(FPrevious);
    KyxPrologEditorTest::TearDown();
  }

private:
  TExceptionEvent FPrevious;
};

TEST_F(KyxDefaultSortTest, SortingAllClassesLeavesRecordsInTheirWrittenOrder) {
  TTextModuleLink& L = Link(SortingFixture);
  Jarnex(L).DefaultSortAllClasses(false);
  // From the bottom up; the empty class has nothing to arrange, which is no error.
  EXPECT_EQ(Sorted, (QStringList{"TAlpha:FC,FD", "TZeta:FA,FB"}));
  EXPECT_EQ(Reported, 0) << ReportedTexts.join(u'\n').toStdString();
  const QStringList lines = L.Buffer()->ToStringList();
  // The record's fields are written B before A and must stay that way, and no entry for TRec is in
  // Sorted. The lists are indexed from zero: mid(5, 4) takes the lines at indexes 5 to 8.
  EXPECT_EQ(lines.mid(5, 4), (QStringList{"  TRec = record", "    B: Integer;", "    A: Integer;", "  end;"}));
  EXPECT_EQ(lines.mid(10, 4), (QStringList{"  TZeta = class", "    FA: Integer;", "    FB: Integer;", "  end;"}));
  EXPECT_EQ(lines.mid(18, 4), (QStringList{"  TAlpha = class", "    FC: Integer;", "    FD: Integer;", "  end;"}));
}

TEST_F(KyxDefaultSortTest, AClassThatFailsIsReportedOnceAndTheOthersAreStillSorted) {
  // TAlpha stands lowest and is handled first, so the sorted TZeta proves that the loop carries on
  // after an error.
  FailingClass = QStringLiteral("TAlpha");
  TTextModuleLink& L = Link(SortingFixture);
  Jarnex(L).DefaultSortAllClasses(false);
  EXPECT_EQ(Reported, 1);
  EXPECT_EQ(ReportedTexts, QStringList{QStringLiteral("Cannot sort TAlpha")});
  EXPECT_EQ(Sorted, QStringList{QStringLiteral("TZeta:FA,FB")});
  const QStringList lines = L.Buffer()->ToStringList();
  EXPECT_EQ(lines.mid(10, 4), (QStringList{"  TZeta = class", "    FA: Integer;", "    FB: Integer;", "  end;"}));
  EXPECT_EQ(lines.mid(18, 4), (QStringList{"  TAlpha = class", "    FD: Integer;", "    FC: Integer;", "  end;"}));
}

TEST_F(KyxDefaultSortTest, ListedClassesAreSortedOnceEachFromTheBottomUp) {
  TTextModuleLink& L = Link(SortingFixture);
  TList classes;
  classes.Add(ClassNamed(QStringLiteral("TZeta")));
  classes.Add(ClassNamed(QStringLiteral("TAlpha")));
  // TZeta is listed twice, and before TAlpha. The expected log has it once and last, so neither
  // duplicates nor the order of the list decide what happens; the position in the unit does.
  classes.Add(ClassNamed(QStringLiteral("TZeta")));
  Jarnex(L).DefaultSortClasses(classes);
  EXPECT_EQ(Sorted, (QStringList{"TAlpha:FC,FD", "TZeta:FA,FB"}));
}

TEST_F(KyxDefaultSortTest, TheSelectedClassIsSortedAndItsErrorsReachTheCaller) {
  TTextModuleLink& L = Link(SortingFixture);
  PutCursor(L, QStringLiteral("FD: Integer"));
  Jarnex(L).DefaultSortSelectedClass();
  EXPECT_EQ(Sorted, QStringList{QStringLiteral("TAlpha:FC,FD")});
  FailingClass = QStringLiteral("TZeta");
  PutCursor(L, QStringLiteral("FB: Integer"));
  // Unlike the sorting of all classes, this call lets the exception through, and the application's
  // handler must not see it as well.
  EXPECT_THROW(Jarnex(L).DefaultSortSelectedClass(), EKvToolsException);
  EXPECT_EQ(Reported, 0);
}

TEST_F(KyxDefaultSortTest, WithTheModuleTheUnitsRoutinesAreSortedToo) {
  TTextModuleLink& L = Link(QStringLiteral("designer/sorting_module.pas"));
  Jarnex(L).DefaultSortAllClasses(true);
  EXPECT_EQ(Sorted, QStringList{QStringLiteral("TZeta:FA,FB")});
  EXPECT_EQ(Reported, 0) << ReportedTexts.join(u'\n').toStdString();
  const QStringList lines = L.Buffer()->ToStringList();
  const auto abc = lines.indexOf(QStringLiteral("procedure Abc;"));
  const auto zed = lines.indexOf(QStringLiteral("procedure Zed;"));
  // indexOf gives -1 for a missing line, which would count as "before" in the next comparison, so
  // the presence of Abc is checked first.
  ASSERT_GE(abc, 0);
  EXPECT_LT(abc, zed) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.mid(5, 4), (QStringList{"  TZeta = class", "    FA: Integer;", "    FB: Integer;", "  end;"}));
}

// Built on the prolog fixture because that one installs no exception handler. Both classes fail,
// which yields two messages from the bottom up and an unchanged buffer.
TEST_F(KyxPrologEditorTest, WithoutAHandlerASortErrorGoesToTheBusAsAnError) {
  EditingHooks().PascalSorter = [](TCodeItem* Container, TList&, QString&, TModuleEditor*) {
    throw EKvToolsException(QStringLiteral("Cannot sort ") + Container->Name());
  };
  TTextModuleLink& L = Link(SortingFixture);
  const QStringList before = L.Buffer()->ToStringList();
  Jarnex(L).DefaultSortAllClasses(false);
  EXPECT_EQ(Answerer().Messages(), (QStringList{"Error: Cannot sort TAlpha", "Error: Cannot sort TZeta"}));
  EXPECT_EQ(L.Buffer()->ToStringList(), before);
}

// --- the bookmark after a new procedure -----------------------------------------------------------

TEST_F(KyxPrologEditorTest, TheBookmarkGoesOnTheFirstStatementLineBelowAWrappedHeading) {
  // Both headings must give the same result relative to "begin". A bookmark placed at a fixed
  // distance from the heading would pass the first round and fail the second.
  for (const bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "wrapped heading" : "one-line heading");
    TTextModuleLink& L = Link(PrologFixture);
    TEditorScripts::Add(etProcData, [wrapped](TEditable& Part) {
      auto& proc = dynamic_cast<TProcData&>(Part);
      proc.SetName(QStringLiteral("Accumulate"));
      proc.SetVisibility(scPublic);
      if (wrapped)
        proc.SetParameters(QStringLiteral("const FirstValueToAdd, SecondValueToAdd: Integer; var RunningTotal: Int64"));
      return true;
    });
    PascalModuleEditor(L.Editor())->AddProcedureAtCurLine();
    const QStringList lines = L.Buffer()->ToStringList();
    // The implementation's heading: the last line naming the routine.
    const auto heading = lines.lastIndexOf(QRegularExpression(QStringLiteral("^procedure Accumulate.*")));
    ASSERT_GE(heading, 0) << lines.join(u'\n').toStdString();
    // The search starts at the heading, which skips the "begin" of any routine above it.
    const auto begin = lines.indexOf(QStringLiteral("begin"), heading);
    ASSERT_GT(begin, heading);
    if (wrapped) {
      EXPECT_GT(begin, heading + 1) << "the heading wraps";
    }
    int line = -1;
    int column = -1;
    ASSERT_TRUE(L.EditorInterface()->GetBookmark(JarnexOptions()->AddMethodBookmark(), line, column));
    // The expected line is derived from where "begin" was found: with the heading at index 20 and
    // "begin" at 21 it is 22, and each extra heading line moves it down by one.
    EXPECT_EQ(line, begin + 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(column, 0);
  }
}

TEST_F(KyxPrologEditorTest, ABookmarkNumberOutsideZeroToNineSetsNone) {
  TTextModuleLink& L = Link(PrologFixture);
  // 10 is the first number above the range. The guard puts 9 back however the test ends, because
  // the options object is shared beyond this test.
  JarnexOptions()->SetAddMethodBookmark(10);
  const auto restore = qScopeGuard([] { JarnexOptions()->SetAddMethodBookmark(9); });
  PascalModuleEditor(L.Editor())->AddProcedureAtCurLine();
  EXPECT_FALSE(L.EditorInterface()->Events().join(u'\n').contains(QStringLiteral("DropBookmark")));
}

}  // namespace prolog_editors
}  // namespace kyx::test
