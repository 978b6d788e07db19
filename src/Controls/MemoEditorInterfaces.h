// Editor interfaces over the add-in's own text controls: a plain-text memo and a rich edit.
// Raw columns are positions in the text block (paragraph) of the line; leading tabs expand
// with the width cMemoTabWidth for virtual columns.
#pragma once

#include "Editing/EditorInterfaces.h"

#include <memory>

class QPlainTextEdit;
class QTextEdit;

namespace kyx {

class TMemoTextControl;
class TTextDocumentStrings;

inline constexpr int cMemoTabWidth = 2;

class TMemoEditorInterface : public TEditorInterface {
public:
  // Over a memo it does not own.
  explicit TMemoEditorInterface(QPlainTextEdit* AMemo);
  ~TMemoEditorInterface() override;

  void CopySelection() override;
  void CutSelection() override;
  // Focuses the control when it can take the focus.
  void FocusEditor() override;
  // The control's text, lines ended by CR LF as the lines hold them.
  QString GetCode() override;
  // Empty when StartLine is at or beyond the line count or EndLine < StartLine; else the
  // lines up to the smaller of EndLine and the last line.
  QString GetCodeLines(int StartLine, int EndLine) override;
  // The line of the selection start and its offset in that line.
  bool GetCursorPos(int& LineNr, int& Column) override;
  // Just below the character at the selection start (caret width 2 to the right), clamped
  // into the view, in global coordinates; always True.
  bool GetCursorScreenPos(TPoint& P) override;
  // The ordered selection; False (R untouched) when it is empty.
  bool GetSelRect(TRect& R) override;
  // The selected text, else the identifier at the cursor.
  QString GetSelText() override;
  bool GetVirtualCursorPos(int& LineNr, int& Column) override;
  bool GetVirtualSelRect(TRect& R) override;
  bool IsEditorFocused() override;
  void PasteSelection() override;
  void SelectLines(int StartLn, int EndLn) override;
  void SelectLinesEx(int StartLn, int EndLn, int TopLine) override;
  // The column is cut to the line's length; a line outside the text puts the cursor at the
  // text's start (line < 0) or end.
  void SetCursorPos(int Line, int Col) override;
  // Scrolls by the difference between TopLine and the first visible line, then places the
  // cursor; the caret is scrolled into view. The centring flag is not consulted.
  void SetScrollPos(int TopLine, int FocusLine, int SelPos) override;
  // Orders the rectangle and selects its range; always True.
  bool SetSelRect(const TRect& R) override;
  void SetVirtualCursorPos(int LineNr, int Column) override;
  bool SetVirtualSelRect(const TRect& R) override;

  // The control's lines.
  virtual TStrings* GetLines();
  TStrings* Lines() { return GetLines(); }
  // The memo; nullptr for a rich edit.
  QPlainTextEdit* Memo() const { return FMemo; }
  // The index of the first line the view shows.
  int FirstVisibleLine() const;

protected:
  // Over any text control (the rich edit's constructor).
  explicit TMemoEditorInterface(std::unique_ptr<TMemoTextControl> AControl);

private:
  // The document offset of a line's first character; the start or end of the text for a line
  // outside it. LineLength: the line's length, 0 outside.
  int LineOffset(int Line, int& LineLength) const;
  // Offset of Line's start plus Column cut to the line's length (0 outside the text).
  int OffsetOf(int Line, int Column) const;
  // Line and column of a document offset.
  void PositionOf(int Offset, int& Line, int& Column) const;
  int Growth(int Line);
  void Select(int Start, int End);
  void ScrollBy(int Delta);

  // What the interface needs of its control, for the memo and the rich edit alike.
  std::unique_ptr<TMemoTextControl> FControl;
  std::unique_ptr<TTextDocumentStrings> FLines;
  QPlainTextEdit* FMemo = nullptr;
};

class TRichEditEditorInterface : public TMemoEditorInterface {
public:
  // Over a rich edit it does not own.
  explicit TRichEditEditorInterface(QTextEdit* ARichEdit);
  ~TRichEditEditorInterface() override;
  // The rich edit's lines.
  TStrings* GetLines() override;
  QTextEdit* RichEdit() const { return FRichEdit; }

private:
  QTextEdit* FRichEdit;
  std::unique_ptr<TTextDocumentStrings> FRichLines;
};

// Makes the focus that ShowEditor saves and restores the application's focus widget.
void InstallWidgetFocusService();
// Whether the installed focus service is the one InstallWidgetFocusService installs.
bool WidgetFocusServiceInstalled();
// Shutdown: the headless focus service again, when the widget one is installed.
void FinalizeWidgetFocusService();

}  // namespace kyx
