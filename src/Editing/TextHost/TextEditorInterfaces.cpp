/*
 * Holds the state of an editor view in plain fields and reads text from the string buffer only
 * when asked. Commands log themselves and then change the fields, so a refused OpenModule or an
 * empty selection is logged too. Columns are stored raw; the virtual variants add or subtract the
 * growth of the line's leading white space and share the raw methods. A stored selection is always
 * ordered and never empty, which lets GetSelText walk it from top to bottom. Bookmarks follow
 * buffer changes only through LinesInserted and LinesDeleted.
 */
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "World/KvStrUtils.h"

#include <algorithm>
#include <utility>

namespace kyx {

namespace {

QString PosText(int A, int B) { return QString::number(A) + u' ' + QString::number(B); }

// Bottom/Right before Top/Left are swapped into order.
TRect Ordered(const TRect& R) {
  TRect r = R;
  if (r.Bottom < r.Top || (r.Bottom == r.Top && r.Right < r.Left)) {
    std::swap(r.Top, r.Bottom);
    std::swap(r.Left, r.Right);
  }
  return r;
}

}  // namespace

TTextEditorInterface::TTextEditorInterface(TStrings* ABuffer) : TStringsEditorInterface(ABuffer) {}

QString TTextEditorInterface::LineText(int Line) const {
  return Line >= 0 && Line < Strings()->Count() ? Strings()->Get(Line) : QString();
}

// The difference between a virtual and a raw column on this line; it depends on the tab width, so
// virtual columns change with SetTabWidth.
int TTextEditorInterface::Growth(int Line) const { return LeadWhiteSpaceGrowth(LineText(Line), FTabWidth); }

void TTextEditorInterface::SetTabWidth(int Value) { FTabWidth = std::max(Value, 1); }

void TTextEditorInterface::SetViewHeight(int Value) { FViewHeight = std::max(Value, 1); }

void TTextEditorInterface::CloseCurModule() { Record(QStringLiteral("CloseCurModule")); }

void TTextEditorInterface::CopySelection() { Record(QStringLiteral("CopySelection")); }

void TTextEditorInterface::CutSelection() { Record(QStringLiteral("CutSelection")); }

void TTextEditorInterface::PasteSelection() { Record(QStringLiteral("PasteSelection")); }

void TTextEditorInterface::DropBookmark(int LineNr, int Column, int BookMarkID) {
  Record(QStringLiteral("DropBookmark ") + PosText(LineNr, Column) + u' ' + QString::number(BookMarkID));
  if (BookMarkID >= 0 && BookMarkID < static_cast<int>(FBookmarks.size())) FBookmarks[BookMarkID] = TPos{LineNr, Column};
}

bool TTextEditorInterface::GetBookmark(int BookMarkID, int& LineNr, int& Column) const {
  if (BookMarkID < 0 || BookMarkID >= static_cast<int>(FBookmarks.size()) || !FBookmarks[BookMarkID]) return false;
  LineNr = FBookmarks[BookMarkID]->Line;
  Column = FBookmarks[BookMarkID]->Column;
  return true;
}

void TTextEditorInterface::LinesInserted(int InsPos, int Count) {
  // A mark on InsPos itself moves down with its line: inserting 2 lines at 5 takes a mark from 5
  // to 7 and leaves one on 4.
  for (auto& mark : FBookmarks)
    if (mark && mark->Line >= InsPos) mark->Line += Count;
}

void TTextEditorInterface::LinesDeleted(int StartPos, int Count) {
  for (auto& mark : FBookmarks) {
    if (!mark || mark->Line < StartPos) continue;
    // Deleting 2 lines from 3 takes a mark on 5 to 3, since its line moved up, and a mark on 4 to
    // 3, since its line is gone.
    mark->Line = mark->Line >= StartPos + Count ? mark->Line - Count : StartPos;
  }
}

void TTextEditorInterface::FocusEditor() {
  Record(QStringLiteral("FocusEditor"));
  FFocused = true;
}

bool TTextEditorInterface::IsEditorFocused() { return FFocused; }

void TTextEditorInterface::SetCursor(int Line, int Column) { FCursor = TPos{std::max(Line, 0), std::max(Column, 0)}; }

bool TTextEditorInterface::GetCursorPos(int& LineNr, int& Column) {
  if (!FCursor) return false;
  LineNr = FCursor->Line;
  Column = FCursor->Column;
  return true;
}

// The language is ignored: the same options are returned for each kind.
bool TTextEditorInterface::GetEditorOptions(TSourceLanguageKind, TEditorInterfaceOptions& Options) {
  if (!FEditorOptions) return false;
  Options = *FEditorOptions;
  return true;
}

bool TTextEditorInterface::GetSelRect(TRect& R) {
  if (!FSelection) return false;
  R = *FSelection;
  return true;
}

QString TTextEditorInterface::GetSelText() {
  if (FSelection) {
    const TRect& r = *FSelection;
    QString result;
    for (int line = r.Top; line <= r.Bottom; ++line) {
      const QString text = LineText(line);
      // Only the first and last lines are cut, and both ends are limited to the line's length, so
      // a selection reaching past the text yields just what exists.
      const int from = line == r.Top ? std::min<int>(r.Left, text.size()) : 0;
      const int to = line == r.Bottom ? std::min<int>(r.Right, text.size()) : static_cast<int>(text.size());
      if (line > r.Top) result += QStringLiteral("\r\n");
      if (to > from) result += text.mid(from, to - from);
    }
    return result;
  }
  int line, column;
  if (!GetCursorPos(line, column)) return QString();
  // Stored columns count from 0, while the position handed on is one higher.
  int pos = column + 1;
  QString ident;
  return ExtractIdentAtPos(LineText(line), pos, ident) ? ident : QString();
}

bool TTextEditorInterface::GetVirtualCursorPos(int& LineNr, int& Column) {
  if (!GetCursorPos(LineNr, Column)) return false;
  Column += Growth(LineNr);
  return true;
}

bool TTextEditorInterface::GetVirtualSelRect(TRect& R) {
  if (!GetSelRect(R)) return false;
  R.Left += Growth(R.Top);
  R.Right += Growth(R.Bottom);
  return true;
}

bool TTextEditorInterface::IsCursorBeyondEOL() {
  int line, column;
  // Trailing white space does not count as text: on "ab" followed by two spaces, column 2 is
  // already beyond the end. Without a cursor the answer is False.
  return GetCursorPos(line, column) && column >= TrimRight(LineText(line)).size();
}

QString TTextEditorInterface::ModuleName() { return FModuleName; }

bool TTextEditorInterface::OpenModule(const QString& FileName) {
  Record(QStringLiteral("OpenModule ") + FileName);
  // A refused open keeps the previous module name.
  if (FOpenModuleResult) FModuleName = FileName;
  return FOpenModuleResult;
}

void TTextEditorInterface::ScrollLine(int Delta) {
  Record(QStringLiteral("ScrollLine ") + QString::number(Delta));
  FTopLine = std::max(FTopLine + Delta, 0);
}

void TTextEditorInterface::SelectLines(int StartLn, int EndLn) {
  Record(QStringLiteral("SelectLines ") + PosText(StartLn, EndLn));
  // An EndLn before StartLn selects just the line StartLn.
  const int last = EndLn > StartLn ? EndLn : StartLn;
  FSelection.reset();
  TRect r{0, StartLn, static_cast<int>(LineText(last).size()), last};
  // A single empty line gives an empty rectangle, so nothing is selected, yet the cursor still
  // moves there.
  if (r.Top != r.Bottom || r.Left != r.Right) FSelection = r;
  FCursor = TPos{r.Bottom, r.Right};
}

void TTextEditorInterface::SelectLinesEx(int StartLn, int EndLn, int TopLine) {
  SelectLines(StartLn, EndLn);
  if (TopLine != FTopLine) {
    Record(QStringLiteral("TopLine ") + QString::number(TopLine));
    FTopLine = std::max(TopLine, 0);
  }
}

void TTextEditorInterface::SetCursorPos(int Line, int Col) {
  Record(QStringLiteral("SetCursorPos ") + PosText(Line, Col));
  FSelection.reset();
  SetCursor(Line, Col);
}

void TTextEditorInterface::SetScrollPos(int TopLine, int FocusLine, int SelPos) {
  Record(QStringLiteral("SetScrollPos ") + PosText(TopLine, FocusLine) + u' ' + QString::number(SelPos) +
         (ScrollEditorViewsToCenter ? QStringLiteral(" centered") : QString()));
  int top = TopLine;
  // With a view of 20 lines and FocusLine 50, a TopLine of 45 becomes 40, while 30 stays 30.
  // FocusLine 4 gives -6, which the next step raises to 0.
  if (ScrollEditorViewsToCenter) top = std::min(top, FocusLine - FViewHeight / 2);
  FTopLine = std::max(top, 0);
  FSelection.reset();
  SetCursor(FocusLine, SelPos);
}

bool TTextEditorInterface::SetSelRect(const TRect& R) {
  const TRect r = Ordered(R);
  Record(QStringLiteral("SetSelRect ") + PosText(r.Top, r.Left) + u' ' + PosText(r.Bottom, r.Right));
  // An empty rectangle leaves the cursor where it was.
  if (r.Top == r.Bottom && r.Left == r.Right) {
    FSelection.reset();
    return false;
  }
  FSelection = r;
  SetCursor(r.Bottom, r.Right);
  return true;
}

void TTextEditorInterface::SetVirtualCursorPos(int LineNr, int Column) { SetCursorPos(LineNr, Column - Growth(LineNr)); }

bool TTextEditorInterface::SetVirtualSelRect(const TRect& R) {
  TRect r = R;
  // Each column is corrected by the growth of its own line before SetSelRect orders the corners;
  // ordering first and then using R's lines would mix them up for a reversed rectangle.
  r.Left -= Growth(R.Top);
  r.Right -= Growth(R.Bottom);
  return SetSelRect(r);
}

}  // namespace kyx
