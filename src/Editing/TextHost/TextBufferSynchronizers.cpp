/*
 * Surrounds the outermost edit batch on a string buffer with a read-only question, an undo
 * snapshot and a re-parse. BeginEdit takes the snapshot, the write methods count themselves and
 * pass the change to the base class, and closing the batch goes through BatchClosed, which parses
 * before it tells the host. A nested BeginEdit goes straight to the base class. The dirty count
 * links these steps: ForceSynchronization parses only when it is above zero, and only a parse that
 * does not raise clears it.
 */
#include "Editing/TextHost/TextBufferSynchronizers.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

namespace kyx {

TTextBufferSynchronizer::TTextBufferSynchronizer(TStrings* ABuffer) : TStringsSynchronizer(ABuffer) {}

TTextBufferSynchronizer::~TTextBufferSynchronizer() = default;

TStrings* TTextBufferSynchronizer::BeginEdit(bool AllowReadOnly, bool Generic) {
  if (GetEditing()) return TStringsSynchronizer::BeginEdit(AllowReadOnly, Generic);
  if (FReadOnly && !AllowReadOnly) {
    if (!TMessageDlg::ConfirmOKCancel(this, QStringLiteral("Edit buffer is marked read only. Set to read/write to allow editing?")))
      Abort();
    FReadOnly = false;
  }
  TStrings* buffer = TStringsSynchronizer::BeginEdit(AllowReadOnly, Generic);
  try {
    // Saved for a read-only batch too, although that leaves FSnapshot alone, so that RollBackEdit
    // always has the matching undo state to put back.
    FSnapshotBefore = FSnapshot;
    if (!AllowReadOnly) {
      QStringList lines;
      for (int i = 0; i < buffer->Count(); ++i) lines << buffer->Get(i);
      FSnapshot = std::move(lines);
    }
    if (OnBatchOpened) OnBatchOpened();
  } catch (...) {
    // Calls the base version, so neither the re-parse nor OnBatchClosed runs for a batch whose
    // opening failed.
    TStringsSynchronizer::CancelEdit();
    throw;
  }
  return buffer;
}

void TTextBufferSynchronizer::BatchClosed(bool Cancelled) {
  if (!ForceSynchronization())
    OutputDebugStr(QStringLiteral("Re-parse after the edit batch failed"), 0);
  if (OnBatchClosed) OnBatchClosed(Cancelled);
}

void TTextBufferSynchronizer::EndEdit() {
  if (!GetEditing()) return;
  TStringsSynchronizer::EndEdit();
  if (!GetEditing()) BatchClosed(false);
}

void TTextBufferSynchronizer::CancelEdit() {
  if (!GetEditing()) return;
  TStringsSynchronizer::CancelEdit();
  BatchClosed(true);
}

bool TTextBufferSynchronizer::RollBackEdit() {
  if (!GetEditing()) return true;
  const bool restored = TStringsSynchronizer::RollBackEdit();
  // The text is as the batch found it: what there is to undo is what there was before it.
  if (restored) FSnapshot = std::move(FSnapshotBefore);
  // Moving from an optional leaves it holding a value, so it is emptied explicitly.
  FSnapshotBefore.reset();
  BatchClosed(true);
  return restored;
}

void TTextBufferSynchronizer::LinesRolledBack(int Start, int Deleted, int Inserted) {
  ++FDirtyCount;
  if (Deleted > 0 && OnLinesDeleted) OnLinesDeleted(Start, Deleted);
  if (Inserted > 0 && OnLinesInserted) OnLinesInserted(Start, Inserted);
}

void TTextBufferSynchronizer::CountWrite() {
  ++FWriteCount;
  // The count has already risen: with WriteCount at 3, FailWriteAt(4) makes the next write raise,
  // and the one after it is number 5 and passes.
  if (FFailingWrite > 0 && FWriteCount == FFailingWrite)
    throw EKvToolsException(QStringLiteral("Unable to synchronize with IDE edit buffer"));
}

void TTextBufferSynchronizer::DeleteLines(int StartPos, int Count) {
  if (Count > 0) CountWrite();
  TStringsSynchronizer::DeleteLines(StartPos, Count);
  if (Count <= 0) return;
  ++FDirtyCount;
  if (OnLinesDeleted) OnLinesDeleted(StartPos, Count);
}

void TTextBufferSynchronizer::InsertFragment(int InsPos, const TStrings& Fragment) {
  if (Fragment.Count() > 0) CountWrite();
  TStringsSynchronizer::InsertFragment(InsPos, Fragment);
  if (Fragment.Count() == 0) return;
  ++FDirtyCount;
  if (OnLinesInserted) OnLinesInserted(InsPos, Fragment.Count());
}

void TTextBufferSynchronizer::InsertText(int Line, int Column, const QString& Text) {
  CountWrite();
  const int before = Strings()->Count();
  TStringsSynchronizer::InsertText(Line, Column, Text);
  ++FDirtyCount;
  // Growth is reported as one line at the old end: a buffer of 5 lines that grows raises
  // OnLinesInserted(5, 1).
  if (Strings()->Count() > before && OnLinesInserted) OnLinesInserted(before, 1);
}

void TTextBufferSynchronizer::ReplaceLine(int Index, const QString& Text) {
  CountWrite();
  TStringsSynchronizer::ReplaceLine(Index, Text);
  ++FDirtyCount;
}

void TTextBufferSynchronizer::ReplaceCode(const QString& Text) {
  CountWrite();
  TStringsSynchronizer::ReplaceCode(Text);
  ++FDirtyCount;
}

bool TTextBufferSynchronizer::ForceSynchronization() {
  if (FDirtyCount == 0) return true;
  try {
    if (OnReparse) OnReparse();
  } catch (const Exception& E) {
    OutputDebugStr(QStringLiteral("Parse failed: ") + E.Message(), 0);
    return false;
  }
  // Reached only when OnReparse returned or is not set.
  FDirtyCount = 0;
  return true;
}

void TTextBufferSynchronizer::UndoLastOperation() {
  if (!FSnapshot || GetEditing()) Abort();
  // Writes to the buffer directly, so WriteCount stays as it is and no line event is raised.
  TStrings* buffer = Strings();
  buffer->Clear();
  for (const QString& line : *FSnapshot) buffer->Add(line);
  FSnapshot.reset();
  ++FDirtyCount;
  ForceSynchronization();
}

void TTextBufferSynchronizer::CheckLineBreaks() {
  if (SplitLinesAtBreaks(*Strings())) ++FDirtyCount;
}

}  // namespace kyx
