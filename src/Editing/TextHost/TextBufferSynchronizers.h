// The headless stand-in of the IDE's edit synchroniser: a strings synchroniser over a text
// buffer that also keeps what the IDE buffer would. It counts the writes since the last
// parse (dirty count) and re-parses through OnReparse when asked to synchronise and at the
// outermost close or cancel of a batch; it keeps the text of the buffer when a modifying
// batch opens, so that UndoLastOperation restores it exactly; and it has a read-only flag: a
// modifying batch on read-only text asks "Edit buffer is marked read only. Set to read/write
// to allow editing?" (anything but OK ends silently), a read-only batch neither asks nor keeps
// a snapshot.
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

  // Parses the buffer; may raise.
  std::function<void()> OnReparse;
  // The outermost batch has opened (after the read-only question and the snapshot).
  std::function<void()> OnBatchOpened;
  // The outermost batch has closed (Cancelled: by CancelEdit), after the re-parse.
  std::function<void(bool Cancelled)> OnBatchClosed;
  // Every line change, as the buffer received it.
  std::function<void(int InsPos, int Count)> OnLinesInserted;
  std::function<void(int StartPos, int Count)> OnLinesDeleted;

private:
  // The re-parse at the end of a batch; a parse that raises leaves the buffer dirty.
  void BatchClosed(bool Cancelled);

  int FDirtyCount = 0;
  bool FReadOnly = false;
  std::optional<QStringList> FSnapshot;
};

}  // namespace kyx
