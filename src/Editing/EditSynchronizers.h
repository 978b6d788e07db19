// The one channel through which the editing engine changes source text: a nestable batch of
// line edits on one text buffer.
//
// Lines are 0-based; a line's text never holds its line break. A column given to InsertText
// is the number of characters that stay in front of the inserted text. Only the outermost
// BeginEdit/EndEdit pair opens and commits a batch; nested pairs move the depth only.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace kyx {

class TEditSynchronizer : public TObject {
public:
  // Opens one nesting level and returns the edit buffer; only the call that finds no batch
  // open opens the batch. AllowReadOnly: the caller accepts a read-only buffer and needs no
  // undo snapshot. Generic: the buffer need not be a recognised source module. A failure
  // leaves the synchroniser idle (depth 0) and propagates.
  virtual TStrings* BeginEdit(bool AllowReadOnly, bool Generic) = 0;
  // Abandons the batch at any depth; edits already made stay. Nothing when idle.
  virtual void CancelEdit() = 0;
  // Abandons the batch at any depth and puts the text back, byte for byte, as it was when the
  // outermost batch opened: what a command that fails part way leaves. True when the text is
  // back; nothing when idle (True). Base: CancelEdit, which keeps the edits: False.
  virtual bool RollBackEdit();
  // True when the state before the last batch can be restored. Base: False.
  virtual bool CanUndoLastOperation();
  // Normalises the buffer's line breaks. Base: nothing.
  virtual void CheckLineBreaks();
  // Drops the kept undo state. Base: nothing.
  virtual void ClearUndoState();
  // Deletes Count whole lines from StartPos. Requires an open batch.
  virtual void DeleteLines(int StartPos, int Count) = 0;
  // Closes one level; at depth 0 the batch is finished. Nothing when idle.
  virtual void EndEdit() = 0;
  // Brings the parsed model in step with the buffer; True when it is. Base: True.
  virtual bool ForceSynchronization();
  // The line buffer: one and the same list for the synchroniser's whole life.
  virtual TStrings* GetEditBuffer() = 0;
  virtual bool GetEditing() = 0;
  // Inserts all lines of Fragment, in order, before line InsPos (the line count appends).
  // Requires an open batch; the fragment is not changed.
  virtual void InsertFragment(int InsPos, const TStrings& Fragment) = 0;
  // Inserts one line of text (no line break) into line Line after Column characters.
  virtual void InsertText(int Line, int Column, const QString& Text) = 0;
  // Replaces the text of line Index by Text (no line break), as DeleteLines of that line and
  // InsertFragment of Text there do. Requires an open batch. Base: ReplaceLines of that line.
  virtual void ReplaceLine(int Index, const QString& Text);
  // Replaces Count whole lines from StartPos by all lines of Fragment, as DeleteLines of those
  // lines and InsertFragment of Fragment at StartPos do, but as one edit (one undo step where
  // the buffer keeps them). Count 0 only inserts, an empty fragment only deletes. Requires an
  // open batch; the fragment is not changed. Base: those two calls.
  virtual void ReplaceLines(int StartPos, int Count, const TStrings& Fragment);
  // Replaces the whole text of the buffer. Requires an open batch.
  virtual void ReplaceCode(const QString& Text) = 0;
  // Restores the buffer to its state before the last batch. Base: the silent abort.
  virtual void UndoLastOperation();

  TStrings* EditBuffer() { return GetEditBuffer(); }
  bool Editing() { return GetEditing(); }

  // A buffer line never holds a line break: a line of text with CR or LF fails an assertion.
  static void CheckLineText(const QString& Text);
};

// Splits every line of Lines that holds a line break into lines of its own, as the edit buffer
// splits text (CR LF, CR or LF; a final break adds no line). True when a line was split.
bool SplitLinesAtBreaks(TStrings& Lines);

// A synchroniser working directly on a string list that it does not own.
class TStringsSynchronizer : public TEditSynchronizer {
public:
  explicit TStringsSynchronizer(TStrings* AStrings);
  // Cancels an open batch (ending the list's update bracket and raising OnEditingChange);
  // what that raises is handed to the application's exception handler.
  ~TStringsSynchronizer() override;

  // Depth 0: OnEditingChange (Editing already True), then the list's BeginUpdate; if either
  // raises, the depth goes back to 0. Both flags are ignored. Returns Strings. The outermost
  // level keeps the lines as they are, for RollBackEdit.
  TStrings* BeginEdit(bool AllowReadOnly, bool Generic) override;
  void CancelEdit() override;
  // Puts the lines kept at the outermost BeginEdit back (only the run of lines that differs is
  // replaced), then closes the batch as CancelEdit does. True when the lines are back.
  bool RollBackEdit() override;
  // A range outside the buffer raises the list's index error and deletes nothing.
  void DeleteLines(int StartPos, int Count) override;
  void EndEdit() override;
  TStrings* GetEditBuffer() override { return FStrings; }
  bool GetEditing() override { return FEditCount > 0; }
  void InsertFragment(int InsPos, const TStrings& Fragment) override;
  // Checks the range and the fragment's lines first, so that a bad call raises and changes
  // nothing; then DeleteLines and InsertFragment.
  void ReplaceLines(int StartPos, int Count, const TStrings& Fragment) override;
  // Line at or beyond the count: a new last line; Line < 0: nothing; a Column beyond the
  // line's length appends, a negative one counts as 0. Needs no open batch.
  void InsertText(int Line, int Column, const QString& Text) override;
  // The line's text in place: no line of the list moves.
  void ReplaceLine(int Index, const QString& Text) override;
  void ReplaceCode(const QString& Text) override;

  TStrings* Strings() const { return FStrings; }
  int EditCount() const { return FEditCount; }
  // Whether the lines differ from those the outermost batch opened with (False when idle).
  bool ChangedInBatch() const;

  // Raised whenever Editing flips.
  TNotifyEvent OnEditingChange;

protected:
  // RollBackEdit has put the lines back: from line Start, Deleted lines of the batch's text
  // gave way to Inserted lines of the text it opened with. Base: nothing.
  virtual void LinesRolledBack(int Start, int Deleted, int Inserted);

private:
  void EditingChange();
  // Ends the list's update bracket, then raises OnEditingChange also when that fails.
  void CloseBatch();

  int FEditCount = 0;
  TStrings* FStrings;
  // The lines when the outermost batch opened.
  QStringList FBatchStart;
};

// Logs an EndEdit that failed while another exception was unwinding.
void LogEndEditWhileUnwinding(const std::exception& E);

// Logs a batch that could not be rolled back while an exception was unwinding.
void LogRollBackFailed(const QString& Reason);

// One BeginEdit/EndEdit pair on T (a synchroniser or an editor): the level opened by the
// constructor is closed by the destructor. An EndEdit that raises while another exception
// unwinds is logged, not thrown. When an exception leaves the guard that opened the outermost
// batch, the batch is rolled back instead of closed (RollBackEdit): a command that fails part
// way, whatever it wrote, leaves the text as it was.
template <class T>
class TBatchGuard {
public:
  explicit TBatchGuard(T& Owner, bool AllowReadOnly = false, bool Generic = false)
      : FOwner(Owner),
        FOutermost(!Owner.GetEditing()),
        FBuffer(Owner.BeginEdit(AllowReadOnly, Generic)),
        FUncaught(std::uncaught_exceptions()) {}
  ~TBatchGuard() noexcept(false) {
    if (std::uncaught_exceptions() <= FUncaught) {
      FOwner.EndEdit();
      return;
    }
    // Another exception is on its way: this one must not replace it.
    try {
      if (!FOutermost) {
        FOwner.EndEdit();
      } else if (FOwner.GetEditing() && !FOwner.RollBackEdit()) {
        LogRollBackFailed(QStringLiteral("the synchroniser keeps no text to put back"));
      }
    } catch (const std::exception& E) {
      LogEndEditWhileUnwinding(E);
    }
  }
  TBatchGuard(const TBatchGuard&) = delete;
  TBatchGuard& operator=(const TBatchGuard&) = delete;

  // The edit buffer BeginEdit returned.
  TStrings* Buffer() const { return FBuffer; }

private:
  T& FOwner;
  // This guard opens the outermost batch.
  bool FOutermost;
  TStrings* FBuffer;
  int FUncaught;
};

// One BeginEdit/EndEdit pair of a synchroniser.
class TEditBatch : public TBatchGuard<TEditSynchronizer> {
public:
  using TBatchGuard::TBatchGuard;
};

}  // namespace kyx
