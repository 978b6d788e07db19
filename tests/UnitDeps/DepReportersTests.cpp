// The dependency reports over analyzer results built by the tests, and the report files
// written for a dependency project.
#include "UnitDeps/DepReporters.h"

#include "World/Kyx.Messaging.h"
#include "World/TextStrm.h"
#include "support/TempDir.h"
#include "UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kyx {
namespace {

// An analyzer whose modules the test adds itself: a unit with a file name, or without one
// (not found), with the names it uses in its interface and implementation.
class TReportAnalyzer : public TUnitDependencyAnalyzer {
public:
  // The names are copied one by one into the module's own two lists. A listed name need not be
  // added as a module as well; the tests use this for units the analyzer does not know. The
  // returned module lets a test change it afterwards.
  TDependencyModule* Add(const QString& Name, const QString& File, const QStringList& Intf = {},
                         const QStringList& Imp = {}) {
    TDependencyModule* module = AddModule(Name, File);
    for (const QString& name : Intf) module->IntfDep()->Add(name);
    for (const QString& name : Imp) module->ImpDep()->Add(name);
    return module;
  }
};

// Makes a report of the given type over a hand-filled analyzer and returns its lines. The report
// object is gone afterwards, so tests that also check ModuleCount or NotFoundCount create their
// own.
template <class TReport>
QStringList Report(TUnitDependencyAnalyzer& Analyzer) {
  TReport report;
  TStringList lines;
  {
    // The block ends the writer's life before the lines are read, so the result does not depend on
    // when the writer passes its text on.
    TStringsText text(&lines, false);
    report.CreateReport(&Analyzer, text);
  }
  return lines.ToStringList();
}

// The units are added out of order and in mixed case. Among the missing ones "beta" must come
// before "Missing"; a case-sensitive sort would put the capital M first.
TEST(UsesReport, ListsFoundFilesSortedThenMissingUnits) {
  TReportAnalyzer a;
  a.Add(QStringLiteral("App"), QStringLiteral("/p/App.dpr"), {"Zeta", "alpha", "Missing", "beta"});
  a.Add(QStringLiteral("Zeta"), QStringLiteral("/p/zeta.pas"), {"alpha"});
  a.Add(QStringLiteral("alpha"), QStringLiteral("/p/Alpha.pas"), {"Missing"}, {"Beta"});
  a.Add(QStringLiteral("Missing"), QString());
  a.Add(QStringLiteral("beta"), QString());
  TUsesReport report;
  TStringList lines;
  {
    TStringsText text(&lines, false);
    report.CreateReport(&a, text);
  }
  EXPECT_EQ(lines.ToStringList(), (QStringList{"/p/Alpha.pas", "/p/App.dpr", "/p/zeta.pas", "beta", "Missing"}));
  // Missing units count as modules too: three with a file and two without make 5.
  EXPECT_EQ(report.ModuleCount(), 5);
  EXPECT_EQ(report.NotFoundCount(), 2);
}

// The cycle runs through an interface use (A to B) and an implementation use (B back to A), so
// both kinds count. It is written once from A and once from B. C only leads to Gone and gets no
// block, not even a heading with zero.
TEST(CyclesReport, TwoUnitsThatUseEachOtherGiveOneBlockEach) {
  TReportAnalyzer a;
  a.Add(QStringLiteral("A"), QStringLiteral("/p/A.pas"), {"B", "C"});
  a.Add(QStringLiteral("B"), QStringLiteral("/p/B.pas"), {}, {"A"});
  a.Add(QStringLiteral("C"), QStringLiteral("/p/C.pas"), {"Gone"});
  a.Add(QStringLiteral("Gone"), QString());
  EXPECT_EQ(Report<TCyclesReport>(a),
            (QStringList{"Cycles for A (1)", "A,B,A", "", "Cycles for B (1)", "B,A,B", ""}));
}

// From A there are two ways back, over B and over C. From B only B,A,B counts: B,A,C,A,B would
// pass A twice. S, which uses itself, is a cycle of its own, written "S,S".
TEST(CyclesReport, CountsEveryPathThroughTheRootAndSkipsUnitsWithoutFile) {
  TReportAnalyzer a;
  a.Add(QStringLiteral("A"), QStringLiteral("/p/A.pas"), {"B"}, {"C"});
  a.Add(QStringLiteral("B"), QStringLiteral("/p/B.pas"), {"A"});
  a.Add(QStringLiteral("C"), QStringLiteral("/p/C.pas"), {}, {"A"});
  a.Add(QStringLiteral("S"), QStringLiteral("/p/S.pas"), {}, {"S"});
  // A unit without source has no uses of its own and is never a root.
  a.Add(QStringLiteral("X"), QString());
  EXPECT_EQ(Report<TCyclesReport>(a), (QStringList{"Cycles for A (2)", "A,B,A", "A,C,A", "",  //
                                                   "Cycles for B (1)", "B,A,B", "",            //
                                                   "Cycles for C (1)", "C,A,C", "",            //
                                                   "Cycles for S (1)", "S,S", ""}));
}

// The chain A, B, C never returns to a unit already on it, so the report has no lines at all, not
// even a heading.
TEST(CyclesReport, AProjectWithoutCyclesGivesAnEmptyReport) {
  TReportAnalyzer a;
  a.Add(QStringLiteral("A"), QStringLiteral("/p/A.pas"), {"B"});
  a.Add(QStringLiteral("B"), QStringLiteral("/p/B.pas"), {}, {"C"});
  a.Add(QStringLiteral("C"), QString());
  EXPECT_TRUE(Report<TCyclesReport>(a).isEmpty());
}

class LDPReportTest : public ::testing::Test {
protected:
  // Writes the same small unit whatever the name is, since the tests give unit names and uses to
  // the analyzer themselves. The result serves as the path in the expected lines.
  QString File(const QString& Name) { return FDir.Write(Name, "unit X;\r\ninterface\r\nimplementation\r\nend.\r\n"); }
  // Google Test builds a new fixture object for each test, so each one starts with a folder of its
  // own.
  test::TempDir FDir;
};

// The example project: root program P, which uses the missing unit X.
TEST_F(LDPReportTest, WritesTheDocumentLayout) {
  const QString p = File(QStringLiteral("P.dpr"));
  TReportAnalyzer a;
  a.Add(QStringLiteral("P"), p, {"X"});
  a.Add(QStringLiteral("X"), QString());
  TLDPReport report;
  TStringList lines;
  {
    TStringsText text(&lines, false);
    report.CreateReport(&a, text);
  }
  // The missing unit appears twice: as the provider in P's uses and as an element of its own.
  // Having no uses, that element closes itself.
  EXPECT_EQ(lines.ToStringList(), (QStringList{
                                      "<?xml version=\"1.0\"?>",
                                      "<ldi delimiter=\"/\" system=\"kyx-delphi\">",
                                      "\t<element name=\"" + p + "\" type=\"source\">",
                                      "\t\t<uses provider=\"unknown/X\" kind=\"public-uses\"/>",
                                      "\t</element>",
                                      "\t<element name=\"unknown/X\" type=\"source\"/>",
                                      "</ldi>",
                                  }));
  EXPECT_EQ(report.ModuleCount(), 2);
  EXPECT_EQ(report.NotFoundCount(), 1);
}

// The form file next to Main.pas has its extension in capitals and still makes the unit a "form".
// The path recorded as main.PAS comes out as Main.pas, both in the element and where Lib refers to
// it.
TEST_F(LDPReportTest, FormsUsesKindsAndTheSpellingOnDisk) {
  const QString form = File(QStringLiteral("Main.pas"));
  FDir.Write(QStringLiteral("Main.DFM"), "object Main: TMain\r\nend\r\n");
  const QString lib = File(QStringLiteral("Lib.pas"));
  TReportAnalyzer a;
  // Recorded with another spelling than the file system's.
  a.Add(QStringLiteral("Main"), FDir.Path() + QStringLiteral("/main.PAS"), {"Lib", "NotInAnalyzer"}, {"Lib"});
  a.Add(QStringLiteral("Lib"), lib, {}, {"Main"});
  // Main uses Lib in both sections, which gives two lines, the public one first. NotInAnalyzer is
  // no module of the analyzer and gives no line.
  EXPECT_EQ(Report<TLDPReport>(a), (QStringList{
                                       "<?xml version=\"1.0\"?>",
                                       "<ldi delimiter=\"/\" system=\"kyx-delphi\">",
                                       "\t<element name=\"" + lib + "\" type=\"source\">",
                                       "\t\t<uses provider=\"" + form + "\" kind=\"private-uses\"/>",
                                       "\t</element>",
                                       "\t<element name=\"" + form + "\" type=\"form\">",
                                       "\t\t<uses provider=\"" + lib + "\" kind=\"public-uses\"/>",
                                       "\t\t<uses provider=\"" + lib + "\" kind=\"private-uses\"/>",
                                       "\t</element>",
                                       "</ldi>",
                                   }));
}

// Names with reserved characters are escaped; characters XML cannot carry are replaced, so
// the export stays well-formed.
TEST_F(LDPReportTest, EscapesNamesAndReplacesCharactersXMLCannotHold) {
  // The name holds all five characters that XML reserves, so the test needs a file system that
  // accepts them in file names.
  const QString amp = File(QStringLiteral("R&D <\"x'>.pas"));
  TReportAnalyzer a;
  a.Add(QStringLiteral("Ctl"), QString());
  a.Add(QStringLiteral("RD"), amp, {QStringLiteral("Ctl")});
  a.Units(0)->SetFileName(QString());
  a.Add(QStringLiteral("Z\u0001\tz"), QString());
  const QStringList lines = Report<TLDPReport>(a);
  const QString dir = FDir.Path();
  // U+0001 is not allowed in XML 1.0 and becomes U+FFFD. A tab is allowed, but a parser turns a
  // raw tab in an attribute into a space, so it is written as a character reference.
  EXPECT_EQ(lines, (QStringList{
                       "<?xml version=\"1.0\"?>",
                       "<ldi delimiter=\"/\" system=\"kyx-delphi\">",
                       "\t<element name=\"unknown/Ctl\" type=\"source\"/>",
                       "\t<element name=\"" + dir + "/R&amp;D &lt;&quot;x&apos;&gt;.pas\" type=\"source\">",
                       "\t\t<uses provider=\"unknown/Ctl\" kind=\"public-uses\"/>",
                       "\t</element>",
                       QStringLiteral("\t<element name=\"unknown/Z\uFFFD&#x9;z\" type=\"source\"/>"),
                       "</ldi>",
                   }));
}

// --- report files of a dependency project ---------------------------------------------------

class ReportFileTest : public ::testing::Test {
protected:
  // App and A use each other, so there is a cycle to report. A.pas lies in src and is found
  // through the search path; Missing exists nowhere.
  void SetUp() override {
    FDir.Write(QStringLiteral("proj/App.dpr"), "program App;\r\nuses\r\n  A, Missing;\r\nbegin\r\nend.\r\n");
    FDir.Write(QStringLiteral("proj/src/A.pas"),
               "unit A;\r\ninterface\r\nimplementation\r\nuses App;\r\nend.\r\n");
    FDir.Write(QStringLiteral("proj/App.kvdep"), "[Project]\r\nRootFile=App.dpr\r\nSearchPath=src\r\n");
  }
  QString ProjectFile() const { return FDir.File(QStringLiteral("proj/App.kvdep")); }
  test::TempDir FDir;
};

// The root file and the search path of the project file are relative to the project file,
// wherever the program runs.
TEST_F(ReportFileTest, ResolvesTheProjectRelativeToItsFile) {
  // The current folder belongs to the whole process, so it is set back for the tests that follow.
  // EXPECT_NO_THROW catches an exception from the report, which would otherwise skip that step.
  const QString saved = QDir::currentPath();
  QDir::setCurrent(QDir::rootPath());
  TUsesReport report;
  const QString out = FDir.File(QStringLiteral("out/uses.txt"));
  QDir().mkpath(FDir.File(QStringLiteral("out")));
  EXPECT_NO_THROW(report.CreateReport(ProjectFile(), out));
  QDir::setCurrent(saved);
  const QString proj = FDir.Path() + QStringLiteral("/proj/");
  // The file is UTF-8, and its last line ends with CR LF too.
  EXPECT_EQ(QString::fromUtf8(FDir.Read(QStringLiteral("out/uses.txt"))),
            proj + "App.dpr\r\n" + proj + "src/A.pas\r\nMissing\r\n");
  EXPECT_EQ(report.ModuleCount(), 3);
  EXPECT_EQ(report.NotFoundCount(), 1);
}

// A report that fails while it is made leaves an existing output file as it was.
TEST_F(ReportFileTest, AFailedReportKeepsTheOldFile) {
  // Runs the complete report before it throws, so the failure comes when there is already output
  // that could have replaced the old file.
  class TFailingReport : public TUsesReport {
  protected:
    void InternalCreateReport() override {
      TUsesReport::InternalCreateReport();
      throw Exception(QStringLiteral("report failed"));
    }
  };
  const QString out = FDir.Write(QStringLiteral("old.txt"), "previous report\r\n");
  TFailingReport report;
  EXPECT_THROW(report.CreateReport(ProjectFile(), out), Exception);
  EXPECT_EQ(FDir.Read(QStringLiteral("old.txt")), QByteArray("previous report\r\n"));
  // Only plain files directly in the folder are listed, so proj does not show, but a temporary
  // file left beside the old one would.
  EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::Files), QStringList{"old.txt"});
}

TEST_F(ReportFileTest, AnOutputFileThatCannotBeWrittenRaises) {
  TCyclesReport report;
  // A folder of that name is in the way.
  QDir().mkpath(FDir.File(QStringLiteral("cycles.txt")));
  const QString out = FDir.File(QStringLiteral("cycles.txt"));
  // A try block instead of EXPECT_THROW, because the message has to be checked as well: it must
  // name the output path.
  try {
    report.CreateReport(ProjectFile(), out);
    FAIL() << "no error";
  } catch (const EFileStreamError& E) {
    EXPECT_TRUE(E.Message().contains(out)) << E.Message().toStdString();
  }
  EXPECT_TRUE(QFileInfo(out).isDir());
}

}  // namespace
}  // namespace kyx
