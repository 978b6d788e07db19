/*
 * Groups line edits of a text buffer into batches that can be committed, abandoned or rolled back.
 * The base class builds its fallbacks from its own virtual calls. The string-list class counts
 * nesting in FEditCount and, from the outermost BeginEdit on, keeps a copy of the lines in
 * FBatchStart while edits go straight into the list. The last EndEdit, CancelEdit and RollBackEdit
 * all drop that copy and finish in CloseBatch, but only RollBackEdit first uses it to put the text
 * back.
 */
#include "Editing/EditSynchronizers.h"

#include "World/AppExceptions.h"
#include "World/DebugLog.h"

#include <algorithm>
#include <exception>

namespace kyx {

// --- TEditSynchronizer ---------------------------------------------------------------------

bool TEditSynchronizer::CanUndoLastOperation() { return false; }

void TEditSynchronizer::CheckLineBreaks() {}

void TEditSynchronizer::ClearUndoState() {}

bool TEditSynchronizer::ForceSynchronization() { return true; }

void TEditSynchronizer::UndoLastOperation() { Abort(); }

// Being idle counts as success, since there is nothing to put back. With a batch open, CancelEdit
// leaves the edits in place, hence the False, which TBatchGuard logs.
bool TEditSynchronizer::RollBackEdit() {
  if (!GetEditing()) return true;
  CancelEdit();
  return false;
}

void TEditSynchronizer::ReplaceLine(int Index, const QString& Text) {
  TStringList fragment;
  fragment.Add(Text);
  ReplaceLines(Index, 1, fragment);
}

// Deleting first makes StartPos the index of the line behind the removed range, so the fragment
// lands in the gap. With lines a, b, c, d, StartPos 1, Count 2 and fragment x, the buffer becomes
// a, d and then a, x, d.
void TEditSynchronizer::ReplaceLines(int StartPos, int Count, const TStrings& Fragment) {
  if (Count > 0) DeleteLines(StartPos, Count);
  if (Fragment.Count() > 0) InsertFragment(StartPos, Fragment);
}

void TEditSynchronizer::CheckLineText(const QString& Text) {
  KYX_ASSERT(!Text.contains(u'\r') && !Text.contains(u'\n'), "A buffer line holds a line break");
}

bool SplitLinesAtBreaks(TStrings& Lines) {
  bool split = false;
  // Runs backwards because inserting the parts shifts only lines already visited: a line at 2
  // split in two fills 2 and 3, and the next one examined is 1.
  for (int i = Lines.Count() - 1; i >= 0; --i) {
    const QString line = Lines.Get(i);
    if (!line.contains(u'\r') && !line.contains(u'\n')) continue;
    TStringList parts;
    parts.SetText(line);
    Lines.Delete(i);
    for (int k = 0; k < parts.Count(); ++k) Lines.Insert(i + k, parts.Get(k));
    split = true;
  }
  return split;
}

// --- TStringsSynchronizer ------------------------------------------------------------------

TStringsSynchronizer::TStringsSynchronizer(TStrings* AStrings) : FStrings(AStrings) {
  KYX_ASSERT(FStrings != nullptr, "A strings synchroniser needs strings");
}

TStringsSynchronizer::~TStringsSynchronizer() {
  try {
    TStringsSynchronizer::CancelEdit();
  } catch (...) {
    HandleCurrentException();
  }
}

void TStringsSynchronizer::EditingChange() {
  if (OnEditingChange) OnEditingChange(this);
}

TStrings* TStringsSynchronizer::BeginEdit(bool /*AllowReadOnly*/, bool /*Generic*/) {
  if (++FEditCount == 1) {
    try {
      QStringList lines;
      lines.reserve(FStrings->Count());
      for (int i = 0; i < FStrings->Count(); ++i) lines << FStrings->Get(i);
      // The copy is in place before the listener runs, so a rollback also undoes edits made by the
      // listener.
      FBatchStart = std::move(lines);
      EditingChange();
      FStrings->BeginUpdate();
    } catch (...) {
      FEditCount = 0;
      FBatchStart.clear();
      throw;
    }
  }
  return FStrings;
}

bool TStringsSynchronizer::ChangedInBatch() const {
  if (FEditCount <= 0) return false;
  // Comparing the counts first keeps the indexing of FBatchStart below in range. Only content
  // matters: a line changed and then changed back counts as unchanged.
  if (FStrings->Count() != FBatchStart.size()) return true;
  for (int i = 0; i < FStrings->Count(); ++i)
    if (FStrings->Get(i) != FBatchStart[i]) return true;
  return false;
}

bool TStringsSynchronizer::RollBackEdit() {
  if (FEditCount <= 0) return true;
  bool restored = false;
  try {
    // Only the run of lines between the longest equal head and tail is put back, so that a
    // list shown in a control keeps the rest as it is.
    const int count = FStrings->Count();
    const int kept = static_cast<int>(FBatchStart.size());
    int head = 0;
    while (head < count && head < kept && FStrings->Get(head) == FBatchStart[head]) ++head;
    int tail = 0;
    // The tail must not overlap the head. With one line a kept and a, a in the list, head is 1 and
    // the tail's limit is 1 - 1 = 0, which leaves one line to delete.
    while (tail < count - head && tail < kept - head && FStrings->Get(count - 1 - tail) == FBatchStart[kept - 1 - tail])
      ++tail;
    // Where both runs have a line and no object hangs on it, the line is overwritten in place:
    // the same as deleting it and inserting the old one, without moving the lines behind it
    // once for each. The rest of the run is deleted or inserted.
    int overwritten = std::min(count, kept) - tail - head;
    for (int i = 0; i < overwritten; ++i)
      if (FStrings->GetObject(head + i) != nullptr) {
        overwritten = 0;
        break;
      }
    for (int i = 0; i < overwritten; ++i) FStrings->Put(head + i, FBatchStart[head + i]);
    // With a, b, c, d kept and a, x, d in the list, head, tail and overwritten are all 1: b
    // replaces x, rest is 2, nothing is deleted and c is inserted at 2.
    const int rest = head + std::max(overwritten, 0);
    for (int i = count - tail - 1; i >= rest; --i) FStrings->Delete(i);
    for (int i = kept - tail - 1; i >= rest; --i) FStrings->Insert(rest, FBatchStart[i]);
    // Set before LinesRolledBack, so a standard exception raised there is logged while the result
    // stays True: the lines are already back.
    restored = true;
    if (count - tail > head || kept - tail > head) LinesRolledBack(head, count - tail - head, kept - tail - head);
  } catch (const std::exception& E) {
    OutputDebugStr(QStringLiteral("Rolling the edit batch back failed: ") + ExceptionMessage(E), 0);
  }
  FBatchStart.clear();
  FEditCount = 0;
  CloseBatch();
  return restored;
}

void TStringsSynchronizer::CloseBatch() {
  try {
    FStrings->EndUpdate();
  } catch (...) {
    EditingChange();
    throw;
  }
  EditingChange();
}

void TStringsSynchronizer::EndEdit() {
  // Once CancelEdit or RollBackEdit has set the depth to 0, EndEdit calls still due from outer
  // levels end here without effect.
  if (FEditCount < 1) return;
  if (--FEditCount == 0) {
    FBatchStart.clear();
    CloseBatch();
  }
}

void TStringsSynchronizer::LinesRolledBack(int /*Start*/, int /*Deleted*/, int /*Inserted*/) {}

void TStringsSynchronizer::CancelEdit() {
  if (FEditCount <= 0) return;
  FEditCount = 0;
  FBatchStart.clear();
  CloseBatch();
}

void TStringsSynchronizer::DeleteLines(int StartPos, int Count) {
  KYX_ASSERT(GetEditing(), "DeleteLines outside an edit batch");
  if (Count <= 0) return;
  // A range reaching outside the buffer raises the list's index error before anything is
  // deleted, so a bad call never leaves the buffer half edited.
  (void)FStrings->Get(StartPos < 0 ? StartPos : StartPos + Count - 1);
  for (int i = 0; i < Count; ++i) FStrings->Delete(StartPos);
}

void TStringsSynchronizer::InsertFragment(int InsPos, const TStrings& Fragment) {
  KYX_ASSERT(GetEditing(), "InsertFragment outside an edit batch");
  const int n = Fragment.Count();
  for (int i = 0; i < n; ++i) CheckLineText(Fragment.Get(i));
  // Last to first at the same place, so the lines end up in their order.
  for (int i = n - 1; i >= 0; --i) FStrings->Insert(InsPos, Fragment.Get(i));
}

void TStringsSynchronizer::ReplaceLines(int StartPos, int Count, const TStrings& Fragment) {
  KYX_ASSERT(GetEditing(), "ReplaceLines outside an edit batch");
  // InsertFragment repeats this check, but by then DeleteLines would already have removed the old
  // lines.
  for (int i = 0; i < Fragment.Count(); ++i) CheckLineText(Fragment.Get(i));
  if (Count > 0) (void)FStrings->Get(StartPos < 0 ? StartPos : StartPos + Count - 1);
  TEditSynchronizer::ReplaceLines(StartPos, Count, Fragment);
}

void TStringsSynchronizer::ReplaceLine(int Index, const QString& Text) {
  KYX_ASSERT(GetEditing(), "ReplaceLine outside an edit batch");
  CheckLineText(Text);
  FStrings->Put(Index, Text);
}

void TStringsSynchronizer::InsertText(int Line, int Column, const QString& Text) {
  CheckLineText(Text);
  if (Line >= FStrings->Count()) {
    FStrings->Add(Text);
    return;
  }
  if (Line < 0) return;
  QString s = FStrings->Get(Line);
  // QString::insert pads with spaces when the position lies beyond the end, so such a column
  // appends instead: abc with column 5 gets Text right after the c.
  if (Column > s.size())
    s += Text;
  else
    s.insert(Column < 0 ? 0 : Column, Text);
  FStrings->Put(Line, s);
}

void TStringsSynchronizer::ReplaceCode(const QString& Text) {
  KYX_ASSERT(GetEditing(), "ReplaceCode outside an edit batch");
  FStrings->SetText(Text);
}

void LogEndEditWhileUnwinding(const std::exception& E) {
  OutputDebugStr(QStringLiteral("EndEdit failed while unwinding: ") + ExceptionMessage(E), 0);
}

void LogRollBackFailed(const QString& Reason) {
  OutputDebugStr(QStringLiteral("The failed edit batch was not rolled back: ") + Reason, 0);
}

}  // namespace kyx
