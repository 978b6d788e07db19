/*
 * Tests the print preview, where a stream collects report lines and hands them to the form's memo
 * when it is deleted. The caller owns that stream, and form and stream may be freed in either
 * order. The Print button sends the memo's report through the factory set with
 * TTextStream::SetCreateStreamFunc, which the tests replace to capture the output. That factory is
 * global, so the fixture clears it after each test.
 */
#include "World/Txprvfrm.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace kyx {
namespace {

// Collects what printing from a preview writes, and the header and title it was asked for.
struct TFactoryRecord {
  QString Header;
  QString Title;
  // Shared with the stream the factory returns, so the lines can still be read after printing has
  // freed that stream.
  std::shared_ptr<TStringList> Lines = std::make_shared<TStringList>();
  int Calls = 0;
};

// A strings stream that keeps its target list alive for as long as it exists itself.
class TKeptStringsText : public TStringsText {
public:
  explicit TKeptStringsText(std::shared_ptr<TStringList> AList) : TStringsText(AList.get(), false), FList(AList) {}
  // Members are destroyed before the base class, so FList may free the list while the base still
  // points to it. Detaching the list here keeps the base destructor away from it.
  ~TKeptStringsText() override { SetStrings(nullptr); }

private:
  std::shared_ptr<TStringList> FList;
};

class PreviewTest : public ::testing::Test {
protected:
  // The factories set by the tests capture local variables by reference, so they must not outlive
  // their test.
  void TearDown() override { TTextStream::SetCreateStreamFunc({}); }
};

TEST_F(PreviewTest, StreamFillsTheMemoWhenFreed) {
  TTextPreviewForm Form;
  EXPECT_EQ(Form.windowTitle(), "Print preview");
  EXPECT_EQ(Form.PrintBtn()->text(), "&Print");
  EXPECT_EQ(Form.ExitBtn()->text(), "&Close");
  EXPECT_EQ(PreviewForms().back(), &Form);
  const TCursor Before = Screen().Cursor();
  TPreviewStream* S = Form.PreviewStream();
  EXPECT_EQ(Form.PreviewStream(), S);  // one stream at a time
  EXPECT_EQ(Screen().Cursor(), crHourGlass);
  S->WriteLine("Report of units");
  S->WriteLine(QString::fromUtf8("  Ünïcödé ✓\ttab"));
  S->WriteLine("");
  S->WriteLine("end");
  // Written lines stay in the stream; the memo is filled in one step when the stream is deleted,
  // which also restores the cursor.
  EXPECT_TRUE(Form.Memo()->toPlainText().isEmpty());
  delete S;
  EXPECT_EQ(Screen().Cursor(), Before);
  // The line end after the last line adds no empty line to the memo, while the empty line in the
  // middle is kept.
  EXPECT_EQ(Form.Memo()->toPlainText(), QString::fromUtf8("Report of units\n  Ünïcödé ✓\ttab\n\nend"));
  EXPECT_NE(Form.PreviewStream(), nullptr);  // a new stream after the old one is gone
  // The call returns the stream created one line above. Freed without a line, it replaces the
  // former report with an empty one.
  delete Form.PreviewStream();
  EXPECT_TRUE(Form.Memo()->toPlainText().isEmpty());
}

TEST_F(PreviewTest, LongReportArrivesWhole) {
  TTextPreviewForm Form;
  TPreviewStream* S = Form.PreviewStream();
  for (int I = 0; I < 70000; ++I)
    S->WriteLine(QString::number(I));
  delete S;
  // The memo has one block per line, so 70000 lines also go past 65535, the largest 16-bit count.
  EXPECT_EQ(Form.Memo()->blockCount(), 70000);
  EXPECT_EQ(Form.Memo()->document()->lastBlock().text(), "69999");
}

TEST_F(PreviewTest, FormFreedFirstLeavesTheStreamHarmless) {
  const TCursor Before = Screen().Cursor();
  auto* Form = new TTextPreviewForm;
  TPreviewStream* S = Form->PreviewStream();
  S->WriteLine("x");
  delete Form;
  // Form is dangling here; its address is compared but not followed.
  EXPECT_TRUE(std::find(PreviewForms().begin(), PreviewForms().end(), Form) == PreviewForms().end());
  // The form clears the stream's link to it when it goes. Later writes and the final delete then
  // have no memo to fill, yet the cursor must still be back to its old value.
  EXPECT_EQ(S->Form(), nullptr);
  S->WriteLine("y");
  delete S;
  EXPECT_EQ(Screen().Cursor(), Before);
}

TEST_F(PreviewTest, PrintGoesThroughTheFactoryWithHeaderAndTitle) {
  TFactoryRecord Rec;
  TTextStream::SetCreateStreamFunc([&Rec](const QString& Header, const QString& Title) {
    ++Rec.Calls;
    Rec.Header = Header;
    Rec.Title = Title;
    return std::make_unique<TKeptStringsText>(Rec.Lines);
  });
  TTextPreviewForm Form;
  Form.SetPrnHeader("Head");
  Form.SetPrnTitle("Job");
  TPreviewStream* S = Form.PreviewStream();
  S->WriteLine("one");
  S->WriteLine(QString::fromUtf8("twö"));
  delete S;
  // click() runs the handler before it returns, so the record can be checked directly afterwards.
  Form.PrintBtn()->click();
  EXPECT_EQ(Rec.Calls, 1);
  EXPECT_EQ(Rec.Header, "Head");
  EXPECT_EQ(Rec.Title, "Job");
  EXPECT_EQ(Rec.Lines->Text(), QString::fromUtf8("one\r\ntwö\r\n"));
}

TEST_F(PreviewTest, PrintWithoutAStreamDoesNothing) {
  int Calls = 0;
  TTextStream::SetCreateStreamFunc([&Calls](const QString&, const QString&) {
    ++Calls;
    // An empty pointer is a valid answer of the factory: the form has been asked once and must
    // then print nothing.
    return std::unique_ptr<TTextStream>();
  });
  TTextPreviewForm Form;
  delete Form.PreviewStream();
  Form.PrintBtn()->click();
  EXPECT_EQ(Calls, 1);
  TTextStream::SetCreateStreamFunc({});
  Form.PrintBtn()->click();  // no factory: nothing happens
}

TEST_F(PreviewTest, CloseHidesAndLaterFormsJoinTheList) {
  TTextPreviewForm First;
  TTextPreviewForm Second;
  ASSERT_GE(PreviewForms().size(), 2u);
  // Forms are appended in creation order. The test counts from the end because the list may
  // already hold other forms.
  EXPECT_EQ(PreviewForms()[PreviewForms().size() - 2], &First);
  First.show();
  First.ExitBtn()->click();
  EXPECT_FALSE(First.isVisible());
}

TEST_F(PreviewTest, Screenshot) {
  TTextPreviewForm Form;
  TPreviewStream* S = Form.PreviewStream();
  S->WriteLine("Unit dependencies of Project1");
  S->WriteLine("");
  S->WriteLine("  Main.pas");
  S->WriteLine("    uses SysUtils, Classes, Forms");
  S->WriteLine(QString::fromUtf8("  Größe.pas"));
  delete S;
  Form.show();
  ASSERT_FALSE(test::SaveScreenshot(&Form, "TTextPreviewForm-report").isEmpty());
  // Close is 7 pixels from the right edge, Print 7 pixels left of Close.
  EXPECT_EQ(Form.Panel1()->width() - Form.ExitBtn()->geometry().right() - 1, 7);
  EXPECT_EQ(Form.ExitBtn()->geometry().left() - Form.PrintBtn()->geometry().right() - 1, 7);
}

}  // namespace
}  // namespace kyx
