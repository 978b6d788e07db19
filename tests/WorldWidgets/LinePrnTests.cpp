/*
 * Checks the line printer by giving the global Printer() a canvas that logs its drawing calls as
 * strings, then comparing the log with the expected calls. TLinePrinter objects mostly live in an
 * inner block, because their destruction ends the document and the log or file is checked after
 * that. Page breaks and positions follow from the fixed metrics of the recording canvas. The last
 * two tests use no fixture and set no canvas, so they go through the real QPrinter into a PDF
 * file.
 */
#include "World/LinePrn.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>

#include <QGuiApplication>
#include <QStringList>

namespace kyx {
namespace {

// Records what the line printer draws: every line of the log is one call.
class TRecordingCanvas : public TPageCanvas {
public:
  // Measuring calls return constants and are not logged: a line is 10 high and a space 3 wide. The
  // default margin of 10 spaces therefore puts text at x = 30 in the expected logs.
  TRecordingCanvas(QStringList& ALog, int APageHeight) : FLog(ALog), FPageHeight(APageHeight) {}
  void Begin(const QString& Title) override { FLog << "begin " + Title; }
  void NewPage() override { FLog << "page"; }
  void End() override { FLog << "end"; }
  void SetFont(const QString& Name, int Size) override { FLog << QString("font %1 %2").arg(Name).arg(Size); }
  void TextOut(int X, int Y, const QString& Text) override { FLog << QString("text %1 %2 %3").arg(X).arg(Y).arg(Text); }
  void TextOutRight(int Y, const QString& Text) override { FLog << QString("right %1 %2").arg(Y).arg(Text); }
  int TextHeight(const QString&) override { return 10; }
  int SpaceWidth() override { return 3; }
  QSize PageSize() override { return {500, FPageHeight}; }

private:
  // Refers to the fixture's list, so the canvas must be gone before the fixture is destroyed;
  // TearDown sees to that.
  QStringList& FLog;
  int FPageHeight;
};

class LinePrinterTest : public ::testing::Test {
protected:
  // A new canvas goes on writing to the same Log, which is not cleared here.
  void UseCanvas(int PageHeight) { Printer().SetCanvas(std::make_unique<TRecordingCanvas>(Log, PageHeight)); }
  void SetUp() override { UseCanvas(1000); }
  void TearDown() override {
    // The document has to end first, because SetCanvas raises EPrinter while one is being printed.
    Printer().EndDoc();
    Printer().SetCanvas(nullptr);
  }
  QStringList Log;
};

// The document is begun by the first WriteLine, not by the constructor, so an unused printer
// object leaves no trace in the log.
TEST_F(LinePrinterTest, ZeroLinesBeginNoDocument) {
  { TLinePrinter P; }
  EXPECT_TRUE(Log.isEmpty());
  EXPECT_FALSE(Printer().Printing());
}

TEST_F(LinePrinterTest, DefaultsAndFirstPageWithPageNumberAndNoHeader) {
  {
    TLinePrinter P;
    EXPECT_EQ(P.FontName(), "Courier New");
    EXPECT_EQ(P.FontSize(), 8);
    EXPECT_EQ(P.Margin(), 10);
    EXPECT_TRUE(P.WritePage());
    P.SetTitle("Job");
    P.WriteLine(QString::fromUtf8("één ✓"));
    P.WriteLine("two");
    EXPECT_TRUE(Printer().Printing());
  }
  // The page number is drawn at the right of row 0, before the first text line, and shares that
  // row with it. The closing "end" comes from the destructor of P.
  EXPECT_EQ(Log, QStringList({"begin Job", "font Courier New 8", "right 0 1", QString::fromUtf8("text 30 0 één ✓"),
                              "text 30 10 two", "end"}));
  EXPECT_FALSE(Printer().Printing());
}

TEST_F(LinePrinterTest, HeaderIsFollowedByAnEmptyLineOnEveryPage) {
  // Page 60 high, lines 10: a new page starts when 60 < y + 20, i.e. once y reaches 50.
  UseCanvas(60);
  {
    TLinePrinter P;
    P.SetTitle("T");
    P.SetMargin(0);
    P.SetWritePage(false);
    P.SetHeader("Head");
    P.SetFontName("Tahoma");
    P.SetFontSize(12);
    for (const char* L : {"a", "b", "c", "d"})
      P.WriteLine(L);
  }
  // The header and the empty line take two of the five rows a page holds here, so three lines fit:
  // a, b and c at 20, 30 and 40. The second page starts with the header again and puts d at 20.
  EXPECT_EQ(Log, QStringList({"begin T", "font Tahoma 12", "text 0 0 Head", "text 0 10 ", "text 0 20 a",
                              "text 0 30 b", "text 0 40 c", "page", "text 0 0 Head", "text 0 10 ", "text 0 20 d",
                              "end"}));
}

TEST_F(LinePrinterTest, NewPageStartsExactlyWhenTheNextLineWouldLeaveLessThanOneLine) {
  struct Case {
    int PageHeight;
    int LinesOnFirstPage;
  };
  // y after n lines is 10n; a new page follows line n when height < 10n + 20.
  for (const Case& C : {Case{50, 4}, Case{49, 3}, Case{51, 4}, Case{60, 5}, Case{10, 1}}) {
    Log.clear();
    UseCanvas(C.PageHeight);
    {
      TLinePrinter P;
      P.SetTitle("T");
      P.SetWritePage(true);
      for (int I = 0; I < 5; ++I)
        P.WriteLine(QString::number(I));
    }
    const qsizetype PageAt = Log.indexOf("page");
    ASSERT_GE(PageAt, 0) << C.PageHeight;
    // Page numbers are logged as "right ...", so filtering by "text " counts the written lines
    // alone.
    EXPECT_EQ(Log.mid(0, PageAt).filter("text ").size(), C.LinesOnFirstPage) << C.PageHeight;
    EXPECT_EQ(Log.at(PageAt + 1), "right 0 2") << C.PageHeight;
  }
}

// On a page lower than one line the break test holds after each line, and it would also hold while
// the header itself is written. The header must not start another page, or writing it would never
// end.
TEST_F(LinePrinterTest, TinyPageWithHeaderDoesNotRecurse) {
  UseCanvas(5);
  {
    TLinePrinter P;
    P.SetTitle("T");
    P.SetHeader("H");
    P.WriteLine("x");
    P.WriteLine("y");
  }
  // One header for the first page, one for the page begun after x and one for the page begun after
  // y. Header and empty line take rows 0 and 10, so both texts land at 20.
  EXPECT_EQ(Log.filter("text 30 0 H").size(), 3);
  EXPECT_TRUE(Log.contains("text 30 20 x"));
  EXPECT_TRUE(Log.contains("text 30 20 y"));
}

TEST_F(LinePrinterTest, JobTitleDefaultsToTheApplicationTitle) {
  QGuiApplication::setApplicationDisplayName("Kyx Test App");
  {
    TLinePrinter P;
    P.WriteLine("x");
    EXPECT_EQ(Printer().Title(), "Kyx Test App");
  }
  EXPECT_EQ(Log.first(), "begin Kyx Test App");
}

TEST_F(LinePrinterTest, FontChangesWhilePrintingApplyAtOnce) {
  TLinePrinter P;
  P.SetTitle("T");
  P.SetFontSize(20);
  // Before the first line there is no document, so the size is just stored. The first WriteLine
  // sends it, and later changes go straight to the canvas together with the stored other half,
  // here size 20.
  EXPECT_FALSE(Log.contains("font Courier New 20"));
  P.WriteLine("x");
  P.SetFontName("Tahoma");
  EXPECT_EQ(Log.last(), "font Tahoma 20");
}

TEST_F(LinePrinterTest, RefusalsAndBusyPrinter) {
  TLinePrinter P;
  EXPECT_TRUE(P.EndOfFile());
  try {
    P.ReadLine();
    ADD_FAILURE();
  } catch (const EPrinter& E) {
    EXPECT_EQ(E.Message(), "How do you expect me to read a piece of paper");
  }
  try {
    P.Reset();
    ADD_FAILURE();
  } catch (const EPrinter& E) {
    EXPECT_EQ(E.Message(), "How should I reset a line printer?");
  }
  EXPECT_THROW(P.Write("x"), Exception);
  // The busy check sits in the constructor, so a second object may exist as long as it was made
  // before P began its document.
  TLinePrinter Idle;  // nothing printing yet: allowed
  P.WriteLine("x");
  try {
    TLinePrinter Second;
    ADD_FAILURE();
  } catch (const EPrinter& E) {
    EXPECT_EQ(E.Message(), "Printing in progress");
  }
  EXPECT_THROW(Printer().SetCanvas(nullptr), EPrinter);
}

// The Qt printer's own canvas, printing into a PDF file (no printer needed).
TEST(LinePrinterQt, PrintsPagesThroughTheQtPrinter) {
  test::TempDir Tmp;
  const QString Pdf = Tmp.Path() + "/report.pdf";
  // Output format and file name are set on the QPrinter itself and outlast this test, which is why
  // the file name is cleared at the end.
  QPrinter& Qp = Printer().QtPrinter();
  Qp.setOutputFormat(QPrinter::PdfFormat);
  Qp.setOutputFileName(Pdf);
  {
    TLinePrinter P;
    P.SetTitle("Report");
    P.SetHeader("Header");
    for (int I = 0; I < 200; ++I)  // more than one page
      P.WriteLine(QString::fromUtf8("Zeile %1 – ✓").arg(I));
    EXPECT_GT(Printer().PageNumber(), 1);
  }
  EXPECT_FALSE(Printer().Printing());
  // The file is read after P is gone, since ending the document completes the PDF.
  QFile File(Pdf);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  EXPECT_TRUE(File.read(5).startsWith("%PDF"));
  Qp.setOutputFileName(QString());
}

TEST(LinePrinterQt, PrinterThatCannotStartRaisesAndStaysFree) {
  test::TempDir Tmp;
  QPrinter& Qp = Printer().QtPrinter();
  Qp.setOutputFormat(QPrinter::PdfFormat);
  // The parent folder does not exist, so the document cannot begin. The error appears at the first
  // WriteLine, not when P is constructed.
  Qp.setOutputFileName(Tmp.Path() + "/missing/folder/report.pdf");
  {
    TLinePrinter P;
    EXPECT_THROW(P.WriteLine("x"), EPrinter);
    EXPECT_FALSE(Printer().Printing());
  }
  // The constructor raises when printing is in progress, so getting past this line is the check.
  TLinePrinter Next;  // the printer is free again
  Qp.setOutputFileName(QString());
}

}  // namespace
}  // namespace kyx
