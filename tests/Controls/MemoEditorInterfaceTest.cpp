// Editor interfaces over the memo and the rich edit, and the lines of a text document.
#include "Controls/MemoEditorInterfaces.h"
#include "Controls/TextDocumentStrings.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/FocusServices.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>

namespace kyx {

// Runs one set of checks against a plain memo and a rich edit, each behind its editor interface,
// then tests the string list laid over a QTextDocument. TView builds one control with its
// interface; a test moves the caret or selection and reads it back through the interface. Lines
// and columns count from zero. Rectangles hold columns in Left and Right and lines in Top and
// Bottom, and TPoint puts the column first, while the caret calls take the line first. This
// printer lets a failed comparison show a rectangle's fields.
[[maybe_unused]] static void PrintTo(const TRect& R, std::ostream* Os) {
  *Os << "{L " << R.Left << ", T " << R.Top << ", R " << R.Right << ", B " << R.Bottom << '}';
}

namespace {

// One control of either kind in a window, with its editor interface.
struct TView {
  // Owns the control as its parent. Being declared first it is destroyed last, so Editor goes
  // while its control still exists.
  QWidget Window;
  // Exactly one of Memo and Rich is set by the constructor; the accessors test Memo and otherwise
  // use Rich.
  QPlainTextEdit* Memo = nullptr;
  QTextEdit* Rich = nullptr;
  std::unique_ptr<TMemoEditorInterface> Editor;

  TView(bool RichEdit, const QString& Text) {
    auto* layout = new QVBoxLayout(&Window);
    if (RichEdit) {
      Rich = new QTextEdit(&Window);
      Rich->setPlainText(Text);
      layout->addWidget(Rich);
      Editor = std::make_unique<TRichEditEditorInterface>(Rich);
    } else {
      Memo = new QPlainTextEdit(&Window);
      Memo->setPlainText(Text);
      // Unwrapped, a line of text takes one row however narrow the window is.
      Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      layout->addWidget(Memo);
      Editor = std::make_unique<TMemoEditorInterface>(Memo);
    }
  }
  QWidget* Control() const { return Memo ? static_cast<QWidget*>(Memo) : Rich; }
  QTextCursor Cursor() const { return Memo ? Memo->textCursor() : Rich->textCursor(); }
  void SetCursor(const QTextCursor& C) {
    if (Memo)
      Memo->setTextCursor(C);
    else
      Rich->setTextCursor(C);
  }
  QTextDocument* Document() const { return Memo ? Memo->document() : Rich->document(); }
  // Selects from offset Start to offset End directly on the control.
  void SelectOffsets(int Start, int End) {
    QTextCursor c(Document());
    // Start becomes the anchor and End the caret, so an End before Start makes a backward
    // selection and equal values leave a bare caret.
    c.setPosition(Start);
    c.setPosition(End, QTextCursor::KeepAnchor);
    SetCursor(c);
  }
  // The column is added unchecked, so it must lie within the line. In cText, Offset(1, 2) is 6 + 2
  // = 8, because "first" and its break take six positions.
  int Offset(int Line, int Column) const { return Document()->findBlockByNumber(Line).position() + Column; }
};

// The lines are 5, 5, 13 and 4 characters long. The third begins with a tab, and FooBar fills its
// columns 6 to 11; the expected numbers in the tests rest on this.
const QString cText = u"first\nab cd\n\tx := FooBar;\nlast"_qs;

// The parameter is TView's RichEdit flag: false runs a test on the memo, true on the rich edit.
class MemoEditorInterfaceTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(MemoAndRichEdit, MemoEditorInterfaceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "RichEdit" : "Memo"; });

TEST_P(MemoEditorInterfaceTest, SelectionRunningToTheStartOfALine) {
  TView v(GetParam(), cText);
  v.SelectOffsets(v.Offset(1, 2), v.Offset(3, 0));
  TRect r;
  EXPECT_TRUE(v.Editor->GetSelRect(r));
  EXPECT_EQ(r, (TRect{2, 1, 0, 3}));
  EXPECT_TRUE(v.Editor->HasSelection());
  // Both selected breaks come out as CR LF, the last one included, although the document itself
  // was given bare line feeds.
  EXPECT_EQ(v.Editor->GetSelText(), u" cd\r\n\tx := FooBar;\r\n"_qs);
  // Made backwards, the same rectangle.
  v.SelectOffsets(v.Offset(3, 0), v.Offset(1, 2));
  TRect back;
  EXPECT_TRUE(v.Editor->GetSelRect(back));
  EXPECT_EQ(back, r);
  int line, column;
  ASSERT_TRUE(v.Editor->GetCursorPos(line, column));  // the selection start
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 2);
}

TEST_P(MemoEditorInterfaceTest, ACaretAloneIsNoSelection) {
  TView v(GetParam(), cText);
  v.Editor->SetCursorPos(1, 3);
  TRect r{7, 8, 9, 10};
  EXPECT_FALSE(v.Editor->GetSelRect(r));
  EXPECT_EQ(r, (TRect{7, 8, 9, 10}));
  EXPECT_FALSE(v.Editor->HasSelection());
  EXPECT_FALSE(v.Editor->GetVirtualSelRect(r));
  EXPECT_EQ(r, (TRect{7, 8, 9, 10}));
}

TEST_P(MemoEditorInterfaceTest, VirtualColumnsExpandLeadingTabsWithWidthTwo) {
  TView v(GetParam(), cText);
  // Raw column 1 is just after the tab, which counts as two columns, so the virtual column is 2.
  v.Editor->SetCursorPos(2, 1);
  int line, column;
  ASSERT_TRUE(v.Editor->GetVirtualCursorPos(line, column));
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 2);
  v.Editor->SetCursorPos(0, 0);
  v.Editor->SetVirtualCursorPos(2, 2);
  ASSERT_TRUE(v.Editor->GetCursorPos(line, column));
  EXPECT_EQ(column, 1);
  EXPECT_EQ(v.Editor->CursorPosition(), (TPoint{1, 2}));
  // Rectangles: Left by the growth of Top's line, Right by Bottom's.
  EXPECT_TRUE(v.Editor->SetVirtualSelRect(TRect{2, 2, 3, 3}));
  TRect raw, virt;
  ASSERT_TRUE(v.Editor->GetSelRect(raw));
  EXPECT_EQ(raw, (TRect{1, 2, 3, 3}));
  ASSERT_TRUE(v.Editor->GetVirtualSelRect(virt));
  EXPECT_EQ(virt, (TRect{2, 2, 3, 3}));
}

TEST_P(MemoEditorInterfaceTest, SetSelRectOrdersTheRectangleAndCutsColumns) {
  struct TCase {
    const char* Name;
    TRect Given;
    TRect Selected;
  };
  const TCase cases[] = {
      {"ordered", {2, 1, 3, 2}, {2, 1, 3, 2}},
      {"bottom above top", {3, 2, 2, 1}, {2, 1, 3, 2}},
      {"columns beyond the lines", {40, 0, 40, 1}, {5, 0, 5, 1}},
      {"line outside the text", {0, 1, 3, 9}, {0, 1, 4, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh view for each case keeps an earlier selection from passing for the new one.
    TView v(GetParam(), cText);
    EXPECT_TRUE(v.Editor->SetSelRect(c.Given));
    TRect r;
    ASSERT_TRUE(v.Editor->GetSelRect(r));
    EXPECT_EQ(r, c.Selected);
  }
}

TEST_P(MemoEditorInterfaceTest, SetCursorPosCutsTheColumnAndDropsTheSelection) {
  TView v(GetParam(), cText);
  // There must be a selection first, or the check that moving the caret drops it would prove
  // nothing.
  v.Editor->SetSelRect(TRect{0, 0, 2, 1});
  v.Editor->SetCursorPos(1, 99);
  EXPECT_FALSE(v.Editor->HasSelection());
  EXPECT_EQ(v.Editor->CursorPosition(), (TPoint{5, 1}));
  // A line outside the text discards the column too: above the first line the caret goes to the
  // very start, below the last to the very end, not to column 2 of the nearest line.
  v.Editor->SetCursorPos(-3, 2);
  EXPECT_EQ(v.Editor->CursorPosition(), (TPoint{0, 0}));
  v.Editor->SetCursorPos(50, 2);
  EXPECT_EQ(v.Editor->CursorPosition(), (TPoint{4, 3}));
}

TEST_P(MemoEditorInterfaceTest, SelTextFallsBackToTheIdentifierAtTheCaret) {
  TView v(GetParam(), cText);
  v.Editor->SetCursorPos(2, 9);  // inside FooBar
  EXPECT_EQ(v.Editor->GetSelText(), u"FooBar"_qs);
  v.Editor->SetCursorPos(2, 12);  // right after it
  EXPECT_EQ(v.Editor->GetSelText(), u"FooBar"_qs);
  // A real selection wins over the identifier at the caret.
  v.Editor->SetSelRect(TRect{0, 1, 2, 1});
  EXPECT_EQ(v.Editor->GetSelText(), u"ab"_qs);
}

TEST_P(MemoEditorInterfaceTest, SelectLinesCoversWholeLines) {
  TView v(GetParam(), cText);
  v.Editor->SelectLines(0, 1);
  // The text ends without a break after the last selected line, unlike that of GetCodeLines.
  EXPECT_EQ(v.Editor->GetSelText(), u"first\r\nab cd"_qs);
  v.Editor->SelectLines(1, 0);  // an end above the start covers the start line
  EXPECT_EQ(v.Editor->GetSelText(), u"ab cd"_qs);
  // The third argument is the line to scroll to the top, not part of the selection.
  v.Editor->SelectLinesEx(3, 3, 0);
  EXPECT_EQ(v.Editor->GetSelText(), u"last"_qs);
}

TEST_P(MemoEditorInterfaceTest, CodeAndCodeLines) {
  TView v(GetParam(), u"a\nb\nc"_qs);
  EXPECT_EQ(v.Editor->GetCode(), u"a\r\nb\r\nc"_qs);
  // The end is cut to the last line, and each line gets a break, even "c", which has none in the
  // document. GetCode only puts breaks between lines.
  EXPECT_EQ(v.Editor->GetCodeLines(1, 5), u"b\r\nc\r\n"_qs);
  EXPECT_EQ(v.Editor->GetCodeLines(0, 0), u"a\r\n"_qs);
  EXPECT_TRUE(v.Editor->GetCodeLines(3, 5).isEmpty());
  // An end before the start gives nothing here, whereas SelectLines would still cover the start
  // line.
  EXPECT_TRUE(v.Editor->GetCodeLines(2, 1).isEmpty());
  ASSERT_NE(v.Editor->Lines(), nullptr);
  EXPECT_EQ(v.Editor->Lines()->Count(), 3);
}

TEST_P(MemoEditorInterfaceTest, CursorScreenPosIsJustBelowTheCaret) {
  TView v(GetParam(), cText);
  v.Window.resize(300, 200);
  // The window is shown and its events handled first, so that the control is laid out before pixel
  // positions are compared.
  v.Window.show();
  QApplication::processEvents();
  v.Editor->SetCursorPos(1, 2);
  TPoint p;
  ASSERT_TRUE(v.Editor->GetCursorScreenPos(p));
  auto* area = static_cast<QAbstractScrollArea*>(v.Control());
  // A separate cursor, placed by offset, gives the expected caret rectangle without relying on the
  // position the interface has set.
  QTextCursor at(v.Document());
  at.setPosition(v.Offset(1, 2));
  const QRect caret = v.Memo ? v.Memo->cursorRect(at) : v.Rich->cursorRect(at);
  const QPoint local = area->viewport()->mapFromGlobal(QPoint(p.X, p.Y));
  EXPECT_EQ(local.x(), caret.left() + 2);
  EXPECT_GT(local.y(), caret.top());
  EXPECT_LE(local.y(), area->viewport()->height());
  // Far below the view the point is clamped to the view's bottom.
  TView tall(GetParam(), QString(u"x\n"_qs).repeated(200));
  tall.Window.resize(300, 120);
  tall.Window.show();
  QApplication::processEvents();
  tall.SelectOffsets(tall.Offset(150, 0), tall.Offset(150, 0));
  auto* tallArea = static_cast<QAbstractScrollArea*>(tall.Control());
  tallArea->verticalScrollBar()->setValue(0);
  ASSERT_TRUE(tall.Editor->GetCursorScreenPos(p));
  EXPECT_EQ(tallArea->viewport()->mapFromGlobal(QPoint(p.X, p.Y)).y(), tallArea->viewport()->height());
}

TEST_P(MemoEditorInterfaceTest, AControlThatIsGoneAnswersNothing) {
  TView v(GetParam(), cText);
  // Deleting a child widget also takes it out of its parent, so Window will not delete it again.
  // The interface, however, still exists and has to notice the loss.
  delete v.Control();
  v.Memo = nullptr;
  v.Rich = nullptr;
  int line, column;
  TRect r;
  TPoint p;
  EXPECT_FALSE(v.Editor->GetCursorPos(line, column));
  EXPECT_FALSE(v.Editor->GetSelRect(r));
  EXPECT_FALSE(v.Editor->GetCursorScreenPos(p));
  EXPECT_FALSE(v.Editor->SetSelRect(r));
  EXPECT_TRUE(v.Editor->GetCode().isEmpty());
  EXPECT_TRUE(v.Editor->GetSelText().isEmpty());
  // Lines still answers with a list object, which is merely empty, so callers need no null check.
  EXPECT_EQ(v.Editor->Lines()->Count(), 0);
  // These calls return nothing to compare; the test is that they come back without touching the
  // deleted control.
  v.Editor->SetVirtualCursorPos(1, 1);
  v.Editor->SetScrollPos(1, 1, 1);
  v.Editor->SelectLinesEx(0, 1, 0);
  v.Editor->FocusEditor();
  EXPECT_FALSE(v.Editor->IsEditorFocused());
}

TEST_P(MemoEditorInterfaceTest, SetScrollPosPutsTheTopLineFirst) {
  QStringList lines;
  for (int i = 0; i < 100; ++i) lines << QStringLiteral("line %1").arg(i);
  TView v(GetParam(), lines.join(u'\n'));
  v.Window.resize(300, 200);
  v.Window.show();
  QApplication::processEvents();
  // The arguments are top line, caret line and caret column.
  v.Editor->SetScrollPos(40, 45, 3);
  EXPECT_EQ(v.Editor->FirstVisibleLine(), 40);
  EXPECT_EQ(v.Editor->CursorPosition(), (TPoint{3, 45}));
  v.Editor->SelectLinesEx(10, 11, 8);
  EXPECT_EQ(v.Editor->FirstVisibleLine(), 8);
  EXPECT_EQ(v.Editor->GetSelText(), u"line 10\r\nline 11"_qs);
  // The centring flag is not consulted.
  v.Editor->SetCenteredScrollPos(60, 61, 0);
  EXPECT_EQ(v.Editor->FirstVisibleLine(), 60);
}

TEST(MemoFocusTest, ShowEditorGivesTheFocusBackAndFocusEditorKeepsIt) {
  TView v(false, cText);
  auto* other = new QLineEdit(&v.Window);
  v.Window.layout()->addWidget(other);
  v.Window.show();
  QApplication::setActiveWindow(&v.Window);
  QApplication::processEvents();
  if (!v.Window.isActiveWindow()) GTEST_SKIP() << "the platform activates no window";
  other->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(other->hasFocus());
  // The focus service is shared by the whole program, so the old one is kept and put back below.
  // The skip and the assertion stand before the exchange, so leaving early cannot leave it
  // replaced.
  auto previous = SetFocusService(nullptr);
  InstallWidgetFocusService();
  v.Editor->ShowEditor();
  EXPECT_TRUE(other->hasFocus());
  EXPECT_FALSE(v.Editor->IsEditorFocused());
  v.Editor->FocusEditor();
  EXPECT_TRUE(v.Editor->IsEditorFocused());
  SetFocusService(std::move(previous));
  // A disabled control cannot take the focus.
  other->setFocus();
  v.Memo->setEnabled(false);
  v.Editor->FocusEditor();
  EXPECT_TRUE(other->hasFocus());
}

// --- lines of a document -----------------------------------------------------------------

TEST(TextDocumentStringsTest, AnEmptyLastParagraphIsNoLine) {
  struct TCase {
    QString Text;
    QStringList Lines;
  };
  // A final break ends a line and starts no new one, so "a\n" has one line, "a\n\n" has a and an
  // empty one, and a lone break is one empty line. An empty document has no lines, though Qt still
  // gives it one block.
  const TCase cases[] = {
      {QString(), {}},
      {u"a"_qs, {u"a"_qs}},
      {u"a\n"_qs, {u"a"_qs}},
      {u"a\n\n"_qs, {u"a"_qs, QString()}},
      {u"\n"_qs, {QString()}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    QTextDocument doc(c.Text);
    TTextDocumentStrings lines(&doc);
    EXPECT_EQ(lines.ToStringList(), c.Lines);
  }
}

TEST(TextDocumentStringsTest, EditsKeepTheLinesAsAStringListWould) {
  using TEdit = std::function<void(TStrings&)>;
  struct TCase {
    const char* Name;
    QString Text;
    TEdit Edit;
    QStringList Lines;
  };
  // The hard cases follow from the empty last paragraph not counting. Adding x to "a\n" fills that
  // paragraph instead of adding a break. Deleting b from "a\n\nb" must keep both breaks, since
  // "a\n" would read back without the empty line. Putting an empty string in the last line needs
  // one more break for the same reason.
  const TCase cases[] = {
      {"insert first", u"a\nb"_qs, [](TStrings& L) { L.Insert(0, u"x"_qs); }, {u"x"_qs, u"a"_qs, u"b"_qs}},
      {"append", u"a\nb"_qs, [](TStrings& L) { L.Add(u"x"_qs); }, {u"a"_qs, u"b"_qs, u"x"_qs}},
      {"append after a final break", u"a\n"_qs, [](TStrings& L) { L.Add(u"x"_qs); }, {u"a"_qs, u"x"_qs}},
      {"append an empty line", u"a"_qs, [](TStrings& L) { L.Add(QString()); }, {u"a"_qs, QString()}},
      {"append an empty line after a break", u"a\n"_qs, [](TStrings& L) { L.Add(QString()); }, {u"a"_qs, QString()}},
      {"add to nothing", QString(), [](TStrings& L) { L.Add(u"x"_qs); }, {u"x"_qs}},
      {"delete the middle", u"a\nb\nc"_qs, [](TStrings& L) { L.Delete(1); }, {u"a"_qs, u"c"_qs}},
      {"delete the last", u"a\nb"_qs, [](TStrings& L) { L.Delete(1); }, {u"a"_qs}},
      {"delete the last after an empty line", u"a\n\nb"_qs, [](TStrings& L) { L.Delete(2); }, {u"a"_qs, QString()}},
      {"delete the only", u"a"_qs, [](TStrings& L) { L.Delete(0); }, {}},
      {"put", u"a\nb"_qs, [](TStrings& L) { L.Put(0, u"x"_qs); }, {u"x"_qs, u"b"_qs}},
      {"put empty into the last", u"a\nb"_qs, [](TStrings& L) { L.Put(1, QString()); }, {u"a"_qs, QString()}},
      {"clear", u"a\nb"_qs, [](TStrings& L) { L.Clear(); }, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTextDocument doc(c.Text);
    TTextDocumentStrings lines(&doc);
    c.Edit(lines);
    EXPECT_EQ(lines.ToStringList(), c.Lines);
  }
}

TEST(TextDocumentStringsTest, IndexesAreChecked) {
  QTextDocument doc(u"a\nb"_qs);
  TTextDocumentStrings lines(&doc);
  EXPECT_THROW(lines.Get(2), EStringListError);
  EXPECT_THROW(lines.Delete(-1), EStringListError);
  EXPECT_THROW(lines.Insert(3, u"x"_qs), EStringListError);
  EXPECT_THROW(lines.Put(2, u"x"_qs), EStringListError);
  // After four refused calls the text is unchanged, so a bad index is caught before anything is
  // edited.
  EXPECT_EQ(doc.toPlainText(), u"a\nb"_qs);
}

TEST(TextDocumentStringsTest, ASynchroniserEditsARichEditsLines) {
  QTextEdit rich;
  rich.setPlainText(u"one\ntwo\nthree"_qs);
  TRichEditEditorInterface editor(&rich);
  TStringsSynchronizer sync(editor.Lines());
  TStringList fragment;
  fragment.AddStrings(QStringList{u"x1"_qs, u"x2"_qs});
  {
    TEditBatch batch(sync);
    sync.InsertFragment(1, fragment);
    sync.DeleteLines(3, 1);
    sync.InsertText(0, 3, u"!"_qs);
  }
  EXPECT_EQ(rich.toPlainText(), u"one!\nx1\nx2\nthree"_qs);
  EXPECT_EQ(editor.GetCodeLines(1, 2), u"x1\r\nx2\r\n"_qs);
}

}  // namespace
}  // namespace kyx
