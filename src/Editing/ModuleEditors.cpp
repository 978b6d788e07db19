// The module editor: batches, line tracks, dispatch and the text primitives.
#include "Editing/ModuleEditors.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditorRef.h"
#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"
#include "World/KvStrUtils.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <exception>

namespace kyx {

namespace {

// The object whose address is DontUpdateCodeItems; never read.
const char DontUpdateCodeItemsTag = 0;

// Only characters up to the blank (code 32 or below).
bool IsBlankText(QStringView S) {
  // An empty line counts as blank too, because all_of is true for no characters; the trimming in
  // ReplaceBlock and the delete decisions in DeleteBlock rely on that.
  return std::all_of(S.begin(), S.end(), [](QChar C) { return C.unicode() <= 32; });
}

// Saves the shared fragment's lines and puts them back when it goes, also on exceptions.
class TFragmentKeeper {
public:
  // Make the keeper before the fragment is cleared or refilled, as the copy is taken here. It
  // holds a reference, so the fragment must outlive it.
  explicit TFragmentKeeper(TStrings& Fragment) : FFragment(Fragment) { FSaved.Assign(&Fragment); }
  ~TFragmentKeeper() {
    // An exception leaving a destructor would end the program, above all when the keeper goes
    // during unwinding, so a failed restore is only logged.
    try {
      FFragment.Assign(&FSaved);
    } catch (const Exception& E) {
      OutputDebugStr(QStringLiteral("Restoring the fragment failed: ") + E.Message(), 0);
    }
  }
  TFragmentKeeper(const TFragmentKeeper&) = delete;
  TFragmentKeeper& operator=(const TFragmentKeeper&) = delete;

private:
  TStrings& FFragment;
  TStringList FSaved;
};

}  // namespace

TCodeItem* const DontUpdateCodeItems =
    reinterpret_cast<TCodeItem*>(const_cast<char*>(&DontUpdateCodeItemsTag));

// --- line tracks ---------------------------------------------------------------------------------

TLinetrack& TLinetrack::operator=(TLinetrack&& Other) noexcept {
  // Without this test a self-move would release the track's own cell and leave it unassigned.
  if (this != &Other) {
    // The old cell goes first; otherwise it would leak and its editor would go on shifting a line
    // nobody reads.
    Release();
    FCell = Other.FCell;
    Other.FCell = nullptr;
  }
  return *this;
}

int TLinetrack::Line() const {
  KYX_ASSERT(FCell, "Line track not assigned");
  return FCell->Line;
}

void TLinetrack::SetLine(int Value) {
  KYX_ASSERT(FCell, "Line track not assigned");
  FCell->Line = Value;
}

void TLinetrack::Release() noexcept {
  // A track moved from or already freed has no cell, which makes repeated calls harmless.
  if (!FCell) return;
  // Owner is null once the editor was destroyed before the track; then only the cell is left to
  // free. Unregistering comes before the delete because the editor's list holds the bare pointer.
  if (FCell->Owner) FCell->Owner->UnregisterLineTrack(FCell);
  delete FCell;
  FCell = nullptr;
}

// --- construction --------------------------------------------------------------------------------

// --- the live module editors ----------------------------------------------------------------

namespace {

// Each module editor alive with the serial number it got when made; a weak reference compares
// both, so an editor made later at the same address is not taken for the freed one.
struct TLiveModuleEditors {
  ~TLiveModuleEditors();
  std::mutex Lock;
  std::unordered_map<const TModuleEditor*, std::uint64_t> Serials;
  std::uint64_t LastSerial = 0;
};

// Set once the table is gone (the library is unloaded or the program ends): an editor freed
// later, by another static's destructor, finds no table and no reference finds it.
bool GLiveModuleEditorsGone = false;

TLiveModuleEditors::~TLiveModuleEditors() { GLiveModuleEditorsGone = true; }

// Null once the table is gone.
TLiveModuleEditors* LiveModuleEditors() {
  // Built on the first call. The flag beside it is a plain bool without a destructor, so it can
  // still be read after the table was destroyed.
  static TLiveModuleEditors Editors;
  return GLiveModuleEditorsGone ? nullptr : &Editors;
}

}  // namespace

// Takes the serial number the editor has now. An editor that is null or not in the table gives an
// empty reference, whose Get returns null.
TModuleEditorRef::TModuleEditorRef(TModuleEditor* Editor) : FEditor(Editor) {
  TLiveModuleEditors* Live = Editor != nullptr ? LiveModuleEditors() : nullptr;
  if (Live == nullptr) {
    FEditor = nullptr;
    return;
  }
  const std::lock_guard<std::mutex> Guard(Live->Lock);
  const auto At = Live->Serials.find(Editor);
  if (At != Live->Serials.end()) FSerial = At->second;
  else FEditor = nullptr;
}

// The stored pointer is compared, not dereferenced, until the table confirms it. If the editor
// with serial 5 is freed and a new one at the same address gets 6, the comparison fails and the
// result is null. The lock covers the lookup only: the result does not keep the editor alive.
TModuleEditor* TModuleEditorRef::Get() const {
  TLiveModuleEditors* Live = FEditor != nullptr ? LiveModuleEditors() : nullptr;
  if (Live == nullptr) return nullptr;
  const std::lock_guard<std::mutex> Guard(Live->Lock);
  const auto At = Live->Serials.find(FEditor);
  return At != Live->Serials.end() && At->second == FSerial ? FEditor : nullptr;
}

TModuleEditor::TModuleEditor(TModuleItem* AModule, TEditSynchronizer* ASynchronizer)
    : FEditResult(std::make_unique<TEditResult>(AModule)),
      FFragment(std::make_unique<TStringList>()),
      FModule(AModule),
      FSynchronizer(ASynchronizer) {
  // Asks through GetModule at each call, so an OnGetModule handler assigned later is honoured.
  // Capturing this is sound because the editor owns the edit result.
  FEditResult->OnGetModule = [this] { return GetModule(); };
  if (TLiveModuleEditors* Live = LiveModuleEditors()) {
    const std::lock_guard<std::mutex> Guard(Live->Lock);
    Live->Serials[this] = ++Live->LastSerial;
  }
}

TModuleEditor::~TModuleEditor() {
  // Taken out of the table first, so that a reference asked during the rest of the destruction
  // already yields null.
  if (TLiveModuleEditors* Live = LiveModuleEditors()) {
    const std::lock_guard<std::mutex> Guard(Live->Lock);
    Live->Serials.erase(this);
  }
  if (!FLineTracks.empty())
    OutputDebugStrFmt(u"TModuleEditor destroyed with %d line track(s) still registered",
                      {static_cast<int>(FLineTracks.size())}, 0);
  // The cells belong to the tracks, which free them later. With Owner null, TLinetrack::Release
  // does not call back into the destroyed editor.
  for (TLinetrack::TCell* cell : FLineTracks) cell->Owner = nullptr;
  FLineTracks.clear();
}

TModuleItem* TModuleEditor::GetModule() const { return OnGetModule ? OnGetModule() : FModule; }

int TModuleEditor::GetItemCount() const {
  TModuleItem* module = GetModule();
  return module ? module->ChildCount() : 0;
}

TCodeItem* TModuleEditor::GetItems(int Index) const {
  TModuleItem* module = GetModule();
  KYX_ASSERT(module, "Module editor without a module");
  return module->Children(Index);
}

// The qualification is needed: inside the class the plain name would find this member instead of
// the free function.
TPreferences* TModuleEditor::Preferences() const { return kyx::Preferences(LanguageKind()); }

TModuleEditorOptions* TModuleEditor::Options() const { return TModuleEditorOptions::Instance(LanguageKind()); }

void TModuleEditor::SetSynchronizer(TEditSynchronizer* Value) {
  if (Value == FSynchronizer) return;
  // CancelEdit also drops FCode. If the old buffer stayed there, the next BeginEdit would see
  // another list from the new synchroniser and fail.
  if (FSynchronizer && FSynchronizer->Editing()) CancelEdit();
  FSynchronizer = Value;
}

bool TModuleEditor::GetEditing() const { return FSynchronizer && FSynchronizer->Editing(); }

// --- edit batch --------------------------------------------------------------------------------

TStrings* TModuleEditor::BeginEdit(bool AllowReadOnly, bool Generic) {
  // Runs before the module is read, so a handler that changes the module is honoured. It is raised
  // for nested batches too, and for ones refused just below.
  BeforeEdit();
  TModuleItem* module = GetModule();
  if (!AllowReadOnly && !Generic && (!module || module->ModuleType() == mtNone))
    throw EKvToolsException(QStringLiteral("Cannot modify source for unknown module type"));
  KYX_ASSERT(FSynchronizer, "Module editor has no synchronizer");
  // Must be asked before the level is opened; afterwards a nested batch could not be told from an
  // outermost one.
  const bool wasEditing = FSynchronizer->Editing();
  TStrings* buffer = FSynchronizer->BeginEdit(AllowReadOnly, Generic);
  if (FCode && FCode != buffer) {
    // The synchroniser handed out another list than the one the editor holds: leave the
    // level just opened closed again before failing.
    FSynchronizer->EndEdit();
    KYX_ASSERT(false, "Edit buffer changed between batches");
  }
  FCode = buffer;
  // Nested levels skip this, so file name and options are set once for the whole batch.
  if (!wasEditing) {
    try {
      BeginEditing();
    } catch (...) {
      // The caller's guard never saw the level open: close it here.
      FSynchronizer->EndEdit();
      throw;
    }
  }
  return buffer;
}

void TModuleEditor::EndEdit() {
  if (!FSynchronizer) return;
  FSynchronizer->EndEdit();
  // Read again instead of set to null, as this may have closed an inner level only and the
  // enclosing batch still needs its buffer.
  FCode = FSynchronizer->EditBuffer();
}

void TModuleEditor::CancelEdit() {
  if (FSynchronizer) FSynchronizer->CancelEdit();
  FCode = nullptr;
}

bool TModuleEditor::RollBackEdit() {
  bool restored = true;
  if (FSynchronizer && FSynchronizer->Editing()) {
    restored = FSynchronizer->RollBackEdit();
    // Cleared only when the text is back; after a failed roll-back the edit result keeps what it
    // recorded.
    if (restored) FEditResult->Clear();
  }
  FCode = nullptr;
  return restored;
}

void TModuleEditor::BeforeEdit() {
  if (OnBeforeEdit) OnBeforeEdit(this);
}

void TModuleEditor::BeginEditing() {
  TModuleItem* module = GetModule();
  if (module && FEditorInterface) module->SetFileName(FEditorInterface->ModuleName());
  TModuleEditorOptions* options = Options();
  if (options->CanAutoIDESync() && options->AutoIDESync()) AutoSyncIDEEditOptions();
}

void TModuleEditor::AutoSyncIDEEditOptions() {
  if (!FEditorInterface) return;
  TModuleEditorOptions* options = Options();
  TEditorInterfaceOptions values;
  // Filled with the present settings first, so that a value the editor view does not supply stays
  // as it is.
  values.BlockIndention = options->BlockIndention();
  values.WrapMargin = options->WrapMargin();
  values.UseTabs = options->UseTabs();
  if (FEditorInterface->GetEditorOptions(LanguageKind(), values)) {
    // TabWidth returns the same field, so this also changes the width by which leading tabs are
    // measured and re-filled.
    options->SetBlockIndention(values.BlockIndention);
    options->SetWrapMargin(values.WrapMargin);
    options->SetUseTabs(values.UseTabs);
  }
}

void TModuleEditor::UndoLastOperation() {
  KYX_ASSERT(FSynchronizer, "Module editor has no synchronizer");
  FSynchronizer->UndoLastOperation();
}

// --- line tracks -------------------------------------------------------------------------------

TLinetrack TModuleEditor::CreateLineTrack(int Line) {
  // The unique_ptr holds the cell until it is listed, so nothing leaks when push_back throws.
  // After that the track owns the cell and the list keeps only a bare pointer for shifting it.
  auto cell = std::make_unique<TLinetrack::TCell>(TLinetrack::TCell{Line, this});
  FLineTracks.push_back(cell.get());
  return TLinetrack(cell.release());
}

void TModuleEditor::FreeLineTrack(TLinetrack& Track) {
  KYX_ASSERT(Track.Assigned(), "FreeLineTrack: track is nil");
  KYX_ASSERT(Track.FCell->Owner == this, "FreeLineTrack: track of another editor");
  // Leaves Track unassigned, so its destructor later finds nothing to release.
  Track.Release();
}

void TModuleEditor::UnregisterLineTrack(TLinetrack::TCell* Cell) noexcept {
  auto it = std::find(FLineTracks.begin(), FLineTracks.end(), Cell);
  if (it != FLineTracks.end()) FLineTracks.erase(it);
  Cell->Owner = nullptr;
}

void TModuleEditor::DispatchLinesInserted(TCodeItem* RefItem, int InsPos, int Count) {
  if (RefItem != DontUpdateCodeItems)
    if (TModuleItem* module = GetModule()) module->CodeLinesInserted(RefItem, InsPos, Count);
  // A track on the insert position moves along with its text: inserting 2 lines at 10 takes a
  // track from 10 to 12 and leaves one at 9.
  for (TLinetrack::TCell* cell : FLineTracks)
    if (cell->Line >= InsPos) cell->Line += Count;
  FEditResult->LinesInserted(InsPos, Count);
}

void TModuleEditor::DispatchLinesDeleted(TCodeItem* RefItem, int StartPos, int Count) {
  if (RefItem != DontUpdateCodeItems)
    if (TModuleItem* module = GetModule()) module->CodeLinesDeleted(RefItem, StartPos, Count);
  for (TLinetrack::TCell* cell : FLineTracks)
    if (cell->Line >= StartPos) cell->Line -= Count;
  FEditResult->LinesDeleted(StartPos, Count);
}

// --- text primitives ---------------------------------------------------------------------------

QString TModuleEditor::GetCodeLine(int LineNr) const {
  KYX_ASSERT(GetEditing() && FCode, "GetCodeLine outside an edit batch");
  // Callers may therefore ask for a line behind the end; ReplaceFragment does so when it places
  // the cursor after text at the end of the buffer.
  if (LineNr < 0 || LineNr >= FCode->Count()) return QString();
  return FCode->Get(LineNr);
}

bool TModuleEditor::IsEmptyCodeLine(int LineNr) const {
  KYX_ASSERT(GetEditing() && FCode, "IsEmptyCodeLine outside an edit batch");
  // A line outside the buffer is not an empty line, so a caller looping over blank lines stops at
  // the end of the text.
  if (LineNr < 0 || LineNr >= FCode->Count()) return false;
  return IsBlankText(FCode->Get(LineNr));
}

int TModuleEditor::GetLeadWhiteSpaceCnt(int LineNr) const {
  return ExpandedLeadWhiteSpaceCnt(GetCodeLine(LineNr), Options()->TabWidth());
}

// Goes through the virtual overload for line numbers, so a descendant overriding that one changes
// this result as well.
int TModuleEditor::GetLeadWhiteSpaceCnt(const TCodeItem* Item) const { return GetLeadWhiteSpaceCnt(Item->LineNr()); }

void TModuleEditor::IndentionAsSpaces(TCodeItem* Item) {
  // An item without a line is left unmarked, so it can still be converted once it has one.
  if (!Item || Item->LineNr() < 0 || Item->UserOptions(userOptionIndentionAsSpaces)) return;
  // The mark keeps a second call from adding the growth again, and tells RawItemStartPos that
  // there is a growth to take back.
  Item->SetUserOptions(userOptionIndentionAsSpaces, true);
  const int indention = GetLeadWhiteSpaceCnt(Item);
  // An item behind other code on its line ("FA" of "class var FA: Integer;") keeps its own
  // column, so that the code before it is not taken for white space.
  const int growth = LeadWhiteSpaceGrowth(GetCodeLine(Item->LineNr()), Options()->TabWidth());
  // With one leading tab of width 4 the indention is 4 and the growth 3: "FA" behind "class var "
  // moves from position 12 to 15. A start position of 0 gives max(5, 3), so 5, the first column
  // after the indention.
  Item->SetItemStartPos(std::max(indention + 1, Item->ItemStartPos() + growth));
  Item->SetIndention(indention);
}

int TModuleEditor::RawItemStartPos(const TCodeItem* Item) const {
  if (!Item->UserOptions(userOptionIndentionAsSpaces)) return Item->ItemStartPos();
  // The growth is measured afresh, so the line must still have the leading white space it had when
  // the item was converted: 15 - 3 gives 12 again.
  return Item->ItemStartPos() - LeadWhiteSpaceGrowth(GetCodeLine(Item->LineNr()), Options()->TabWidth());
}

QString TModuleEditor::ReformatLeadWhiteSpace(const QString& Line) const {
  const TModuleEditorOptions* options = Options();
  return options->UseTabs() ? OptimalFillTabs(Line, options->TabWidth()) : ExpandLeadingTabs(Line, options->TabWidth());
}

void TModuleEditor::InsertFragment(TCodeItem* RefItem, int InsPos, bool Reformat) {
  ReplaceFragment(RefItem, InsPos, Reformat, 0);
}

void TModuleEditor::ReplaceFragment(TCodeItem* RefItem, int InsPos, bool Reformat, int DelCount) {
  KYX_ASSERT(GetEditing(), "ReplaceFragment outside an edit batch");
  int cursorLine = 0;
  int cursorColumn = 0;
  // Read before the buffer changes, since the edit itself may move the cursor.
  const bool cursorKnown = FEditorInterface && FEditorInterface->GetCursorPos(cursorLine, cursorColumn);
  // Only a cursor inside the replaced lines is put back; for 3 lines at 10 these are 10 to 12. A
  // pure insertion leaves the cursor to the host.
  const bool fixCursor = DelCount >= 1 && cursorKnown && cursorLine >= InsPos && cursorLine <= InsPos + DelCount - 1;
  // Lines the callers built with breaks inside become lines of their own, so that the count
  // dispatched below is the count the buffer receives.
  SplitLinesAtBreaks(*FFragment);
  // Works on the shared fragment itself, so a caller that uses the fragment again finds the split
  // and re-filled lines.
  if (Reformat)
    for (int i = 0; i < FFragment->Count(); ++i) FFragment->Put(i, ReformatLeadWhiteSpace(FFragment->Get(i)));
  const int fragmentCount = FFragment->Count();
  if (DelCount == 1 && fragmentCount == 1) {
    // One line for one (a rename's replacements): changed in place, no line moves.
    FSynchronizer->ReplaceLine(InsPos, FFragment->Get(0));
  } else if (DelCount >= 1 || fragmentCount > 0) {
    // One edit of the buffer, so that the host keeps one undo step for it.
    FSynchronizer->ReplaceLines(InsPos, std::max(DelCount, 0), *FFragment);
  }
  if (fixCursor) {
    // The upper bound is the line just behind the new text: with 5 lines at 10 replaced by 2, a
    // cursor on 14 goes to 12.
    const int line = std::clamp(cursorLine, InsPos, InsPos + fragmentCount);
    // Measured on the text after the replacement; a line behind the end of the buffer reads as
    // empty and gives column 0.
    const int column = std::clamp(cursorColumn, 0, static_cast<int>(GetCodeLine(line).size()));
    FEditorInterface->SetCursorPos(line, column);
  }
  // Only the difference is dispatched, and only after the buffer was written. Replacing 3 lines at
  // 10 by 5 reports 2 inserted at 13; replacing 5 by 3 reports 2 deleted at 13. Lines up to there
  // keep their numbers, and equal counts dispatch nothing.
  const int netChange = fragmentCount - DelCount;
  if (netChange > 0)
    DispatchLinesInserted(RefItem, InsPos + DelCount, netChange);
  else if (netChange < 0)
    DispatchLinesDeleted(RefItem, InsPos + fragmentCount, -netChange);
}

void TModuleEditor::DeleteLines(TCodeItem* RefItem, int StartPos, int Count) {
  // Returns before the batch check, so an empty request is accepted outside a batch too.
  if (Count <= 0) return;
  KYX_ASSERT(GetEditing(), "DeleteLines outside an edit batch");
  FSynchronizer->DeleteLines(StartPos, Count);
  // Follows the buffer change, so that model and tracks are not shifted when the synchroniser
  // throws.
  DispatchLinesDeleted(RefItem, StartPos, Count);
}

void TModuleEditor::ReplaceLine(int Index, const QString& Value, bool Reformat) {
  KYX_ASSERT(GetEditing(), "ReplaceLine outside an edit batch");
  // ReplaceFragment takes its text from the shared fragment, which a caller may be filling at this
  // moment; the keeper gives it back.
  TFragmentKeeper keeper(*FFragment);
  FFragment->Clear();
  FFragment->Add(Reformat ? ReformatLeadWhiteSpace(Value) : Value);
  // One line for one moves nothing, so no reference item is needed. A Value with line breaks
  // becomes several lines, and then everything from Index + 1 on is shifted.
  ReplaceFragment(nullptr, Index, Reformat, 1);
}

void TModuleEditor::ReplaceBlock(TCodeItem* RefItem, const TCodeBlockInfo& Block, bool MergeHeadTail,
                                 const QString& Text) {
  // Line feeds are allowed, as ReplaceFragment splits lines at breaks.
  KYX_ASSERT(!Text.contains(u'\r'), "ReplaceBlock: text holds a carriage return");
  if (Block.StartLine >= Block.EndLine) {
    const QString line = GetCodeLine(Block.StartLine);
    // Turns 1-based positions into indexes: in "abcdef" with StartPos 3 and EndPos 5, "cd" is
    // replaced and "ab" and "ef" stay.
    const int start = std::clamp(Block.StartPos - 1, 0, static_cast<int>(line.size()));
    // Not below start, so a reversed range becomes an insertion instead of repeating characters.
    const int end = std::clamp(Block.EndPos - 1, start, static_cast<int>(line.size()));
    ReplaceLine(Block.StartLine, line.left(start) + Text + line.mid(end), false);
    return;
  }
  TFragmentKeeper keeper(*FFragment);
  const QString startLine = GetCodeLine(Block.StartLine);
  const QString endLine = GetCodeLine(Block.EndLine);
  // Text joins the part of the first line before the block; the character at EndPos is the first
  // one kept of the last line.
  const QString head = startLine.left(std::max(Block.StartPos - 1, 0)) + Text;
  const int endIndex = std::clamp(Block.EndPos - 1, 0, static_cast<int>(endLine.size()));
  FFragment->Clear();
  if (MergeHeadTail) {
    FFragment->Add(head + endLine.mid(endIndex));
  } else {
    FFragment->Add(head);
    // Unmerged, the last line keeps its own indention: "  foo bar" with EndPos 7 becomes "  bar".
    // When the block ends inside the white space, the larger index below keeps those blanks from
    // appearing twice.
    int firstNonBlank = 0;
    while (firstNonBlank < endLine.size() && endLine[firstNonBlank].unicode() <= 32) ++firstNonBlank;
    FFragment->Add(endLine.left(firstNonBlank) + endLine.mid(std::max(endIndex, firstNonBlank)));
  }
  while (FFragment->Count() > 0 && IsBlankText(FFragment->Get(0))) FFragment->Delete(0);
  // Blank lines go at both ends, also those Text brought along. If nothing is left the fragment is
  // empty, and the call below just deletes the block's lines.
  while (FFragment->Count() > 0 && IsBlankText(FFragment->Get(FFragment->Count() - 1)))
    FFragment->Delete(FFragment->Count() - 1);
  ReplaceFragment(RefItem, Block.StartLine, false, Block.EndLine - Block.StartLine + 1);
}

void TModuleEditor::DeleteBlock(TCodeItem* RefItem, const TCodeBlockInfo& Block, bool Reformat) {
  TFragmentKeeper keeper(*FFragment);
  if (Block.StartLine < Block.EndLine) {
    const QString startLine = GetCodeLine(Block.StartLine);
    const QString endLine = GetCodeLine(Block.EndLine);
    const QString text = startLine.left(std::max(Block.StartPos - 1, 0)) + endLine.mid(std::max(Block.EndPos - 1, 0));
    FFragment->Clear();
    if (!IsBlankText(text)) FFragment->Add(text);
    ReplaceFragment(RefItem, Block.StartLine, false, Block.EndLine - Block.StartLine + 1);
    return;
  }
  const QString line = GetCodeLine(Block.StartLine);
  const int start = std::clamp(Block.StartPos - 1, 0, static_cast<int>(line.size()));
  const int end = std::clamp(Block.EndPos - 1, start, static_cast<int>(line.size()));
  const QString rest = line.left(start) + line.mid(end);
  // Decides between removing the line, which shifts what follows, and rewriting it in place.
  if (IsBlankText(rest))
    DeleteLines(RefItem, Block.StartLine, 1);
  else
    ReplaceLine(Block.StartLine, rest, Reformat);
}

// Copies the values unchanged, so R must already hold lines in Top and Bottom and 1-based
// positions in Left and Right, with Right one behind the last character.
TCodeBlockInfo TModuleEditor::RectToBlock(const TRect& R) {
  TCodeBlockInfo block;
  block.StartLine = R.Top;
  block.StartPos = R.Left;
  block.EndLine = R.Bottom;
  block.EndPos = R.Right;
  return block;
}

bool TModuleEditor::GetMethodBodyExtent(TRect&) { return false; }

void TModuleEditor::GetRefTypeAsCode(const QString&, const QString&, TCodeItems, TStrings*) {
  NotImplemented(QStringLiteral("GetRefTypeAsCode"));
}

// --- error routines ----------------------------------------------------------------------------

void TModuleEditor::NotImplemented(const QString& Operation) {
  throw EKvToolsException(
      Format(u"%s is not implemented", {Operation.isEmpty() ? QStringLiteral("This function") : Operation}));
}

void TModuleEditor::CheckBadFmt(const TCodeItem* Item) {
  if (Item && Item->BadFormat())
    throw EKvToolsException(Format(u"Operation not allowed on bad formatted or combined entity %s", {Item->Name()}));
}

// Throws at the first item found in an include file. Callers should ask before they write, as
// nothing is undone here.
void TModuleEditor::CheckNotInIncludeFile(const TCodeItem* Item, bool Partners) {
  const auto check = [](const TCodeItem* X) {
    if (const TIncludeFileItem* include = IncludeFileOf(X))
      throw EKvToolsException(Format(u"Cannot change %s: its text is in the include file %s",
                                     {X->Name(), ExtractFileName(include->FileName())}));
  };
  if (!Item) return;
  // The item itself is checked even without Partners.
  check(Item);
  if (!Partners) return;
  check(Item->LinkedDeclaration());
  check(Item->LinkedImplementation());
  // A class has its methods' bodies outside its own lines, so each direct member's implementation
  // is checked as well.
  if (ClassKinds.Contains(Item->Kind()))
    for (int i = 0; i < Item->ChildCount(); ++i) check(Item->Children(i)->LinkedImplementation());
}

void TModuleEditor::CheckDeclarationWhole(const TCodeItem* Item) {
  // An item without a line has no declaration text to judge and passes, as does null.
  if (Item && Item->LineNr() >= 0 && Item->Unterminated())
    throw EKvToolsException(
        Format(u"Cannot change %s: its declaration has no \"end\", so where it ends is not known", {Item->Name()}));
}

void TModuleEditor::CannotEditItem(const TCodeItem* Item) {
  const QString name = Item ? Item->Name() : QStringLiteral("\u00ABnone\u00BB");
  throw EKvToolsException(Format(u"Cannot perform operation on bad formatted item %s", {name}));
}

void TModuleEditor::ClassifierOperationError() {
  throw EKvToolsException(QStringLiteral("Operation not allowed on this classifier type"));
}

}  // namespace kyx
