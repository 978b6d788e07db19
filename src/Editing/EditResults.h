// What the last source operation changed, kept as line numbers so that the explorer can show
// the outcome once the buffer has been re-parsed: the container to select, the members to
// select, where to scroll the editor and put the cursor, or a bookmark to navigate to.
// Stored lines follow every line inserted or deleted during the batch (no clamping).
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kyx {

class TCodeItem;
class TIntList;
class TModuleItem;

enum TResultMaskItem : uint8_t { rsContents, rsMembers, rsEditorLine, rsClearMembers, rsSelectModule };
using TResultMask = TSet<TResultMaskItem, 8>;

// Supplies the current module.
using TGetModuleEvent = std::function<TModuleItem*()>;

class TEditResult : public TObject {
public:
  // Empty result for AModule (not owned).
  explicit TEditResult(TModuleItem* AModule);
  ~TEditResult() override;

  // Empties mask, members and member lines; lines and column -1; frees the bookmark.
  void Clear();
  // Appends the line (duplicates kept) and includes rsMembers.
  void AddMember(int Line);
  // Includes rsClearMembers and rsMembers.
  void ClearMembers();
  // Includes rsSelectModule and rsContents.
  void SelectModule();
  // First caller wins: nothing when rsContents is included already.
  void SetContentsLine(int Value);
  // First caller wins: nothing when rsEditorLine is included already.
  void SetEditorLines(int TopLine, int FocusLine, int Column);
  // Takes ownership of Value; the bookmark held before is freed unless it is Value itself.
  void SetBookmark(std::unique_ptr<TObject> Value);
  // OnGetModule's module when assigned, else the module given at creation.
  TModuleItem* GetModule() const;
  // With rsContents the item covering ContentsLine; nullptr without.
  TCodeItem* GetContentsItem() const;
  // The first member line; -1 when none.
  int GetFirstMemberLine() const;
  // The members found at the member lines (located again when their number differs).
  int GetMemberCount();
  TCodeItem* GetMembers(int Index) const;
  // Looks the member lines up in the current module; lines without an item are skipped.
  void LocateMembers();
  // Shift the stored lines at or after the position; parts not in the mask stay untouched.
  void LinesInserted(int InsPos, int Count);
  void LinesDeleted(int StartPos, int Count);

  TObject* Bookmark() const { return FBookmark.get(); }
  TCodeItem* ContentsItem() const { return GetContentsItem(); }
  int ContentsLine() const { return FContentsLine; }
  int EditorColumn() const { return FEditorColumn; }
  int EditorFocusLine() const { return FEditorFocusLine; }
  int EditorTopLine() const { return FEditorTopLine; }
  bool ForceNavigateCentered() const { return FForceNavigateCentered; }
  void SetForceNavigateCentered(bool Value) { FForceNavigateCentered = Value; }
  TResultMask Mask() const { return FMask; }
  int MemberCount() { return GetMemberCount(); }
  TIntList* MemberLines() const { return FMemberLines.get(); }
  TCodeItem* Members(int Index) const { return GetMembers(Index); }
  TModuleItem* Module() const { return GetModule(); }

  TGetModuleEvent OnGetModule;

private:
  void ShiftLines(int Position, int Delta);

  std::unique_ptr<TObject> FBookmark;
  int FContentsLine = -1;
  int FEditorColumn = -1;
  int FEditorFocusLine = -1;
  int FEditorTopLine = -1;
  bool FForceNavigateCentered = false;
  TResultMask FMask;
  std::unique_ptr<TIntList> FMemberLines;
  TList FMembers;
  TModuleItem* FModule;
};

}  // namespace kyx
