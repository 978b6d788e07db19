/*
 * Drives a plain-text memo or a rich edit through one set of line and column operations. A
 * template adapter puts either Qt control behind an abstract interface; the editor class turns
 * lines and columns into document offsets, builds a QTextCursor from them and hands it to the
 * control. The adapter watches its control with a QPointer, but apart from Widget() and Document()
 * its calls use the control unchecked, so callers test Widget() first. Virtual columns are raw
 * columns plus the growth of the line's leading tabs. The last part saves and restores the
 * application's focus widget through a replaceable focus service.
 */
#include "Controls/MemoEditorInterfaces.h"

#include "Controls/TextDocumentStrings.h"
#include "Editing/FocusServices.h"
#include "World/KvStrUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace kyx {

namespace {

// Horizontal room the caret takes.
constexpr int cCaretWidth = 2;
// Where the view's first line is looked up: just inside the view, since a line's top edge is
// also the bottom edge of the line above it.
constexpr QPoint cFirstVisiblePoint(1, 1);

}  // namespace

// --- the control ---------------------------------------------------------------------------

// What an editor interface needs of a text control.
class TMemoTextControl {
public:
  // The editor interface deletes its adapter through this type, so the destructor has to be
  // virtual.
  virtual ~TMemoTextControl() = default;
  // The control; nullptr once it is gone.
  virtual QAbstractScrollArea* Widget() const = 0;
  // Also nullptr once the control is gone; the calls below need a live control.
  virtual QTextDocument* Document() const = 0;
  virtual QTextCursor TextCursor() const = 0;
  virtual void SetTextCursor(const QTextCursor& Cursor) = 0;
  // In viewport coordinates.
  virtual QRect CursorRect(const QTextCursor& Cursor) const = 0;
  virtual void EnsureCursorVisible() = 0;
  virtual void Copy() = 0;
  virtual void Cut() = 0;
  virtual void Paste() = 0;
  virtual QTextCursor CursorForPosition(const QPoint& Pos) const = 0;
  // Scrolls the view by Delta lines.
  virtual void ScrollLines(int Delta) = 0;
};

namespace {

// QPlainTextEdit and QTextEdit offer these calls under the same names but share no base class that
// declares them, hence the template. Only ScrollLines differs and is specialised for each.
template <class TEdit>
class TTextControlOf final : public TMemoTextControl {
public:
  explicit TTextControlOf(TEdit* AEdit) : FEdit(AEdit) {}
  QAbstractScrollArea* Widget() const override { return FEdit.data(); }
  QTextDocument* Document() const override { return FEdit ? FEdit->document() : nullptr; }
  QTextCursor TextCursor() const override { return FEdit->textCursor(); }
  void SetTextCursor(const QTextCursor& Cursor) override { FEdit->setTextCursor(Cursor); }
  QRect CursorRect(const QTextCursor& Cursor) const override { return FEdit->cursorRect(Cursor); }
  void EnsureCursorVisible() override { FEdit->ensureCursorVisible(); }
  void Copy() override { FEdit->copy(); }
  void Cut() override { FEdit->cut(); }
  void Paste() override { FEdit->paste(); }
  QTextCursor CursorForPosition(const QPoint& Pos) const override { return FEdit->cursorForPosition(Pos); }
  void ScrollLines(int Delta) override;

private:
  QPointer<TEdit> FEdit;
};

// The memo's scroll bar counts lines.
template <>
void TTextControlOf<QPlainTextEdit>::ScrollLines(int Delta) {
  QScrollBar* bar = FEdit->verticalScrollBar();
  bar->setValue(bar->value() + Delta);
}

// The rich edit's scroll bar counts pixels: the line Delta lines below the first visible one
// is brought to the top.
template <>
void TTextControlOf<QTextEdit>::ScrollLines(int Delta) {
  QTextDocument* doc = FEdit->document();
  const int first = FEdit->cursorForPosition(cFirstVisiblePoint).blockNumber();
  // With 10 paragraphs, first 7 and Delta 5, the sum 12 is cut to 9, the last paragraph.
  const int target = std::clamp(first + Delta, 0, doc->blockCount() - 1);
  const QRectF bounds = doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(target));
  FEdit->verticalScrollBar()->setValue(static_cast<int>(bounds.top()));
}

// QTextCursor::selectedText separates paragraphs with U+2029 instead of a line feed.
QString LineBreaksAsCrLf(QString Text) {
  Text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return Text;
}

}  // namespace

// --- TMemoEditorInterface ------------------------------------------------------------------

TMemoEditorInterface::TMemoEditorInterface(QPlainTextEdit* AMemo)
    : TMemoEditorInterface(std::make_unique<TTextControlOf<QPlainTextEdit>>(AMemo)) {
  // A delegating constructor cannot initialise members itself, so FMemo is set in the body.
  FMemo = AMemo;
}

// FControl has to stay declared before FLines, which is built from FControl's document.
TMemoEditorInterface::TMemoEditorInterface(std::unique_ptr<TMemoTextControl> AControl)
    : FControl(std::move(AControl)), FLines(std::make_unique<TTextDocumentStrings>(FControl->Document())) {}

// Defined here because the header only forward-declares the types that the unique_ptr members
// delete.
TMemoEditorInterface::~TMemoEditorInterface() = default;

TStrings* TMemoEditorInterface::GetLines() { return FLines.get(); }

int TMemoEditorInterface::LineOffset(int Line, int& LineLength) const {
  LineLength = 0;
  QTextDocument* doc = FControl->Document();
  if (Line < 0) return 0;
  // characterCount() includes the final paragraph separator, so one less is the last valid cursor
  // position.
  if (Line >= doc->blockCount()) return doc->characterCount() - 1;
  const QTextBlock block = doc->findBlockByNumber(Line);
  LineLength = block.length() - 1;
  return block.position();
}

int TMemoEditorInterface::OffsetOf(int Line, int Column) const {
  int length;
  const int offset = LineOffset(Line, length);
  // In a line of 3 characters starting at offset 3, column 10 is cut to 3 and gives offset 6.
  return offset + std::clamp(Column, 0, length);
}

void TMemoEditorInterface::PositionOf(int Offset, int& Line, int& Column) const {
  const QTextBlock block = FControl->Document()->findBlock(Offset);
  Line = block.blockNumber();
  Column = Offset - block.position();
}

// The columns a line gains when its leading tabs are expanded; a line outside the text counts as
// empty. The virtual setters call this before the control has been tested, hence the document
// check.
int TMemoEditorInterface::Growth(int Line) {
  QTextDocument* doc = FControl->Document();
  if (!doc) return 0;
  const QString text = Line >= 0 && Line < doc->blockCount() ? doc->findBlockByNumber(Line).text() : QString();
  return LeadWhiteSpaceGrowth(text, cMemoTabWidth);
}

void TMemoEditorInterface::Select(int Start, int End) {
  QTextCursor cursor(FControl->Document());
  // This call moves the anchor along, the next one leaves it behind. End may lie before Start,
  // which puts the caret at the front of the range; equal offsets give a bare caret.
  cursor.setPosition(Start);
  cursor.setPosition(End, QTextCursor::KeepAnchor);
  FControl->SetTextCursor(cursor);
}

void TMemoEditorInterface::ScrollBy(int Delta) {
  if (Delta != 0) FControl->ScrollLines(Delta);
}

int TMemoEditorInterface::FirstVisibleLine() const {
  return FControl->Widget() ? FControl->CursorForPosition(cFirstVisiblePoint).blockNumber() : 0;
}

void TMemoEditorInterface::CopySelection() {
  if (FControl->Widget()) FControl->Copy();
}

void TMemoEditorInterface::CutSelection() {
  if (FControl->Widget()) FControl->Cut();
}

void TMemoEditorInterface::PasteSelection() {
  if (FControl->Widget()) FControl->Paste();
}

void TMemoEditorInterface::FocusEditor() {
  QWidget* widget = FControl->Widget();
  if (widget && widget->isVisible() && widget->isEnabled()) widget->setFocus();
}

bool TMemoEditorInterface::IsEditorFocused() {
  QWidget* widget = FControl->Widget();
  return widget && widget->hasFocus();
}

QString TMemoEditorInterface::GetCode() {
  if (!FControl->Widget()) return QString();
  return FControl->Document()->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

QString TMemoEditorInterface::GetCodeLines(int StartLine, int EndLine) {
  TStrings* lines = GetLines();
  const int count = lines->Count();
  if (StartLine >= count || EndLine < StartLine) return QString();
  QString result;
  // With 3 lines, StartLine 1 and EndLine 9, last is 2 and two lines are returned, the final one
  // ended by CR LF too.
  const int last = std::min(EndLine, count - 1);
  for (int i = StartLine; i <= last; ++i) result += lines->Get(i) + QStringLiteral("\r\n");
  return result;
}

bool TMemoEditorInterface::GetCursorPos(int& LineNr, int& Column) {
  if (!FControl->Widget()) return false;
  PositionOf(FControl->TextCursor().selectionStart(), LineNr, Column);
  return true;
}

bool TMemoEditorInterface::GetCursorScreenPos(TPoint& P) {
  QAbstractScrollArea* widget = FControl->Widget();
  if (!widget) return false;
  // The control's caret may stand at the end of the selection, so a separate cursor is set to the
  // start; the control's own selection is not touched.
  QTextCursor at(FControl->Document());
  at.setPosition(FControl->TextCursor().selectionStart());
  const QRect caret = FControl->CursorRect(at);
  const QFontMetrics metrics(widget->font());
  QWidget* view = widget->viewport();
  const int x = std::clamp(caret.left() + cCaretWidth, 0, view->width());
  // A caret rectangle with top 20, font height 15 and leading 0 gives 36. The clamp keeps the
  // point at the view's edge when the line is scrolled out of sight.
  const int y = std::clamp(caret.top() + metrics.height() + metrics.leading() + 1, 0, view->height());
  const QPoint global = view->mapToGlobal(QPoint(x, y));
  P = TPoint{global.x(), global.y()};
  return true;
}

bool TMemoEditorInterface::GetSelRect(TRect& R) {
  if (!FControl->Widget()) return false;
  const QTextCursor cursor = FControl->TextCursor();
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  if (start == end) return false;
  // Top and Bottom receive lines, Left and Right columns; Right is the column after the last
  // selected character.
  PositionOf(start, R.Top, R.Left);
  PositionOf(end, R.Bottom, R.Right);
  return true;
}

QString TMemoEditorInterface::GetSelText() {
  if (!FControl->Widget()) return QString();
  const QString selected = LineBreaksAsCrLf(FControl->TextCursor().selectedText());
  if (!selected.isEmpty()) return selected;
  int line, column;
  if (!GetCursorPos(line, column)) return QString();
  // column counts from 0, pos from 1.
  int pos = column + 1;
  QString ident;
  return ExtractIdentAtPos(FControl->Document()->findBlockByNumber(line).text(), pos, ident) ? ident : QString();
}

bool TMemoEditorInterface::GetVirtualCursorPos(int& LineNr, int& Column) {
  const bool result = GetCursorPos(LineNr, Column);
  // At tab width 2 one leading tab adds 1, so raw column 3 becomes virtual column 4.
  if (result) Column += Growth(LineNr);
  return result;
}

bool TMemoEditorInterface::GetVirtualSelRect(TRect& R) {
  const bool result = GetSelRect(R);
  if (result) {
    // Each end grows by the tabs of its own line, as the two can differ.
    R.Left += Growth(R.Top);
    R.Right += Growth(R.Bottom);
  }
  return result;
}

void TMemoEditorInterface::SetCursorPos(int Line, int Col) {
  if (!FControl->Widget()) return;
  const int offset = OffsetOf(Line, Col);
  Select(offset, offset);
}

void TMemoEditorInterface::SetVirtualCursorPos(int LineNr, int Column) {
  // A virtual column inside the expanded tabs can fall below 0 here; OffsetOf then cuts it to 0.
  SetCursorPos(LineNr, Column - Growth(LineNr));
}

void TMemoEditorInterface::SetScrollPos(int TopLine, int FocusLine, int SelPos) {
  if (!FControl->Widget()) return;
  {
    TStringsUpdate update(*GetLines());
    ScrollBy(TopLine - FirstVisibleLine());
    SetCursorPos(FocusLine, SelPos);
  }
  // Runs after the update block has closed. A FocusLine outside the view moves the view away from
  // TopLine.
  FControl->EnsureCursorVisible();
}

void TMemoEditorInterface::SelectLines(int StartLn, int EndLn) {
  if (!FControl->Widget()) return;
  {
    TStringsUpdate update(*GetLines());
    int startLength, endLength;
    const int start = LineOffset(StartLn, startLength);
    const int endLineStart = LineOffset(EndLn, endLength);
    // An EndLn at or before StartLn selects StartLn alone. The break after the last line stays out
    // of the selection; an EndLn beyond the text yields the text's end with length 0, so the
    // selection runs to the end.
    Select(start, endLineStart > start ? endLineStart + endLength : start + startLength);
  }
  FControl->EnsureCursorVisible();
}

void TMemoEditorInterface::SelectLinesEx(int StartLn, int EndLn, int TopLine) {
  SelectLines(StartLn, EndLn);
  // FirstVisibleLine returns 0 for a control that is gone, and ScrollBy would then go on to use
  // it.
  if (!FControl->Widget()) return;
  // Read only after SelectLines, which may itself have scrolled the view.
  const int first = FirstVisibleLine();
  if (TopLine != first) ScrollBy(TopLine - first);
}

bool TMemoEditorInterface::SetSelRect(const TRect& R) {
  if (!FControl->Widget()) return false;
  TRect r = R;
  // The columns change places with their lines. Only lines are ordered: on a single line, Left 5
  // and Right 1 select the same range with the caret at column 1.
  if (r.Bottom < r.Top) {
    std::swap(r.Top, r.Bottom);
    std::swap(r.Left, r.Right);
  }
  {
    TStringsUpdate update(*GetLines());
    Select(OffsetOf(r.Top, r.Left), OffsetOf(r.Bottom, r.Right));
  }
  FControl->EnsureCursorVisible();
  return true;
}

bool TMemoEditorInterface::SetVirtualSelRect(const TRect& R) {
  TRect r = R;
  // R may still be unordered; each column is reduced by the growth of its own line, so SetSelRect
  // can swap the ends afterwards.
  r.Left -= Growth(R.Top);
  r.Right -= Growth(R.Bottom);
  return SetSelRect(r);
}

// --- TRichEditEditorInterface --------------------------------------------------------------

TRichEditEditorInterface::TRichEditEditorInterface(QTextEdit* ARichEdit)
    : TMemoEditorInterface(std::make_unique<TTextControlOf<QTextEdit>>(ARichEdit)),
      FRichEdit(ARichEdit),
      FRichLines(std::make_unique<TTextDocumentStrings>(ARichEdit->document())) {}

TRichEditEditorInterface::~TRichEditEditorInterface() = default;

// The base class reaches its lines through this virtual call, so its updates and GetCodeLines use
// this list.
TStrings* TRichEditEditorInterface::GetLines() { return FRichLines.get(); }

// --- focus ---------------------------------------------------------------------------------

namespace {

// The widget may be destroyed between saving and restoring; the QPointer then reads as null and
// Restore does nothing.
class TWidgetSavedFocus : public TSavedFocus {
public:
  explicit TWidgetSavedFocus(QWidget* AWidget) : FWidget(AWidget) {}
  void Restore() override {
    if (FWidget && FWidget->isVisible() && FWidget->isEnabled()) FWidget->setFocus();
  }

private:
  QPointer<QWidget> FWidget;
};

class TWidgetFocusService : public TFocusService {
public:
  std::unique_ptr<TSavedFocus> SaveFocus() override {
    QWidget* focused = QApplication::focusWidget();
    // Callers get a null pointer when no widget has the focus.
    if (!focused) return nullptr;
    return std::make_unique<TWidgetSavedFocus>(focused);
  }
};

}  // namespace

void InstallWidgetFocusService() { SetFocusService(std::make_unique<TWidgetFocusService>()); }

bool WidgetFocusServiceInstalled() { return dynamic_cast<TWidgetFocusService*>(&FocusService()) != nullptr; }

void FinalizeWidgetFocusService() {
  // A focus service of another class installed in the meantime stays in place.
  if (WidgetFocusServiceInstalled()) SetFocusService(nullptr);
}

}  // namespace kyx
