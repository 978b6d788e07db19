// The headless stand-in of the IDE's edit synchroniser: a strings synchroniser over a text
// buffer that also keeps what the IDE buffer would. It counts the writes since the last
// parse (dirty count) and re-parses through OnReparse when asked to synchronise and at the
// outermost close or cancel of a batch; it keeps the text of the buffer when a modifying
// batch opens, so that UndoLastOperation restores it exactly; and it has a read-only flag: a
// modifying batch on read-only text asks "Edit buffer is marked read only. Set to read/write
// to allow editing?" (anything but OK ends silently), a read-only batch neither asks nor keeps
// a snapshot.
//
// A batch that fails part way is rolled back (RollBackEdit): the lines are put back as the
// outermost batch found them, the undo state of the batch before is kept, and the buffer is
// re-parsed. For tests a write can be made to fail (FailWriteAt), as the IDE's buffer fails
// when it cannot be synchronised.
#pragma once

#include "Editing/EditSynchronizers.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace kyx {

class TTextBufferSynchronizer : public TStringsSynchronizer {
public:
  // Over a buffer it does not own.
  explicit TTextBufferSynchronizer(TStrings* ABuffer);
  ~TTextBufferSynchronizer() override;

  TStrings* BeginEdit(bool AllowReadOnly, bool Generic) override;
  void CancelEdit() override;
  // Puts the lines back as the outermost batch found them, keeps the undo state of the batch
  // before, then closes the batch as CancelEdit does (re-parse, OnBatchClosed cancelled).
  bool RollBackEdit() override;
  void EndEdit() override;
  void DeleteLines(int StartPos, int Count) override;
  void InsertFragment(int InsPos, const TStrings& Fragment) override;
  void InsertText(int Line, int Column, const QString& Text) override;
  // In place: no line moves, so neither line event is raised.
  void ReplaceLine(int Index, const QString& Text) override;
  void ReplaceCode(const QString& Text) override;

  // Re-parses when dirty; False when the parse raises (the buffer stays dirty).
  bool ForceSynchronization() override;
  bool CanUndoLastOperation() override { return FSnapshot.has_value(); }
  void ClearUndoState() override { FSnapshot.reset(); }
  // Puts the text kept at the last modifying batch back, line for line, and re-parses; the
  // silent abort when nothing is kept or a batch is open.
  void UndoLastOperation() override;
  // Splits lines that hold line breaks into lines of their own.
  void CheckLineBreaks() override;

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  // Writes since the last successful parse.
  int DirtyCount() const { return FDirtyCount; }
  // Marks the buffer as changed outside a batch (a fixture loaded, text typed).
  void MarkDirty() { ++FDirtyCount; }

  // Writes made through the synchroniser so far (deletions, insertions and replacements that
  // change lines), counted from 1.
  int WriteCount() const { return FWriteCount; }
  // Test hook: the write numbered Write (as WriteCount counts them; 0: none) raises
  // EKvToolsException "Unable to synchronize with IDE edit buffer" before it changes anything,
  // as the IDE's buffer does when it cannot be written.
  void FailWriteAt(int Write) { FFailingWrite = Write; }

  // Parses the buffer; may raise.
  std::function<void()> OnReparse;
  // The outermost batch has opened (after the read-only question and the snapshot).
  std::function<void()> OnBatchOpened;
  // The outermost batch has closed (Cancelled: by CancelEdit), after the re-parse.
  std::function<void(bool Cancelled)> OnBatchClosed;
  // Every line change, as the buffer received it.
  std::function<void(int InsPos, int Count)> OnLinesInserted;
  std::function<void(int StartPos, int Count)> OnLinesDeleted;

protected:
  void LinesRolledBack(int Start, int Deleted, int Inserted) override;

private:
  // The re-parse at the end of a batch; a parse that raises leaves the buffer dirty.
  void BatchClosed(bool Cancelled);
  // Counts a write; raises when it is the one to fail.
  void CountWrite();

  int FDirtyCount = 0;
  bool FReadOnly = false;
  std::optional<QStringList> FSnapshot;
  // The undo state the outermost batch replaced, for a roll-back.
  std::optional<QStringList> FSnapshotBefore;
  int FWriteCount = 0;
  int FFailingWrite = 0;
};

}  // namespace kyx
