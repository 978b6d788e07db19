/*
 * Gathers line numbers during an edit and turns them into code items on request. Setters store a
 * value and include its flag in FMask, which the item lookups and ShiftLines check before they use
 * the value. Changes to the text must be reported through LinesInserted and LinesDeleted after a
 * line is stored, or it no longer points at the same text.
 */
#include "Editing/EditResults.h"

#include "Engine/ModuleItems.h"
#include "World/IntLists32.h"

namespace kyx {

TEditResult::TEditResult(TModuleItem* AModule) : FMemberLines(std::make_unique<TIntList>()), FModule(AModule) {
  Clear();
}

TEditResult::~TEditResult() = default;

void TEditResult::Clear() {
  FMask = {};
  FMembers.Clear();
  FMemberLines->Clear();
  FEditorColumn = -1;
  FEditorTopLine = -1;
  FEditorFocusLine = -1;
  FContentsLine = -1;
  FForceNavigateCentered = false;
  FBookmark.reset();
}

void TEditResult::AddMember(int Line) {
  FMemberLines->Add(Line);
  FMask.Include(rsMembers);
}

// Only flags are set here; the lines already in FMemberLines stay.
void TEditResult::ClearMembers() {
  FMask.Include(rsClearMembers);
  FMask.Include(rsMembers);
}

// As rsContents is now included, a later SetContentsLine does nothing, while a contents line
// stored earlier is kept.
void TEditResult::SelectModule() {
  FMask.Include(rsSelectModule);
  FMask.Include(rsContents);
}

void TEditResult::SetContentsLine(int Value) {
  if (FMask.Contains(rsContents)) return;
  FContentsLine = Value;
  FMask.Include(rsContents);
}

void TEditResult::SetEditorLines(int TopLine, int FocusLine, int Column) {
  if (FMask.Contains(rsEditorLine)) return;
  FEditorTopLine = TopLine;
  FEditorFocusLine = FocusLine;
  FEditorColumn = Column;
  FMask.Include(rsEditorLine);
}

void TEditResult::SetBookmark(std::unique_ptr<TObject> Value) {
  if (Value.get() == FBookmark.get()) {
    // Already held: the result keeps its one ownership.
    (void)Value.release();
    return;
  }
  FBookmark = std::move(Value);
}

TModuleItem* TEditResult::GetModule() const { return OnGetModule ? OnGetModule() : FModule; }

TCodeItem* TEditResult::GetContentsItem() const {
  if (!FMask.Contains(rsContents)) return nullptr;
  TModuleItem* module = GetModule();
  return module ? module->LineNrToItem(FContentsLine) : nullptr;
}

int TEditResult::GetFirstMemberLine() const { return FMemberLines->Count() > 0 ? FMemberLines->Values(0) : -1; }

int TEditResult::GetMemberCount() {
  // A line without an item adds no member, so the counts then stay different and the next call
  // looks up again; with equal counts the items found earlier are reused.
  if (FMask.Contains(rsMembers) && FMembers.Count() != FMemberLines->Count()) LocateMembers();
  return FMembers.Count();
}

// Does no lookup itself: GetMemberCount or LocateMembers has to fill FMembers first.
TCodeItem* TEditResult::GetMembers(int Index) const { return static_cast<TCodeItem*>(FMembers.Get(Index)); }

void TEditResult::LocateMembers() {
  FMembers.Clear();
  if (!FMask.Contains(rsMembers)) return;
  TModuleItem* module = GetModule();
  if (!module) return;
  for (int i = 0; i < FMemberLines->Count(); ++i)
    if (TCodeItem* item = module->LineNrToItem(FMemberLines->Values(i))) FMembers.Add(item);
}

void TEditResult::ShiftLines(int Position, int Delta) {
  if (FMask.Contains(rsMembers))
    for (int i = 0; i < FMemberLines->Count(); ++i) {
      const int line = FMemberLines->Values(i);
      if (line >= Position) FMemberLines->SetValues(i, line + Delta);
    }
  if (FMask.Contains(rsContents) && FContentsLine >= Position) FContentsLine += Delta;
  if (FMask.Contains(rsEditorLine)) {
    if (FEditorTopLine >= Position) FEditorTopLine += Delta;
    if (FEditorFocusLine >= Position) FEditorFocusLine += Delta;
  }
}

void TEditResult::LinesInserted(int InsPos, int Count) { ShiftLines(InsPos, Count); }

void TEditResult::LinesDeleted(int StartPos, int Count) { ShiftLines(StartPos, -Count); }

}  // namespace kyx
