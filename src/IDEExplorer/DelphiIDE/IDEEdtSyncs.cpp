/*
 * Connects the tool to the Delphi IDE's source editor and form designer through the ToolsAPI.
 * Editor calls fetch a view, turn 0-based positions into the view's 1-based edit positions, act on
 * its cursor, block or scroll position, and repaint where needed. Designer calls fetch a designer,
 * often check first that a class is the root's, and then address components by name without regard
 * to case. A designer can be held over a series of calls by acquiring and later releasing it;
 * otherwise it is looked up again. Many calls do nothing, or return false or an empty value, when
 * there is no view or designer.
 */
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"

#include "Common/KvEngineDefs.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/SystemInput.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "ToolsApi/OTAUtils.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

namespace kyx {

using namespace ota;

// --- editor ------------------------------------------------------------------------------

namespace {

// The text of the 0-based line LineNr of View's buffer without its line break.
QString ViewLine(const std::shared_ptr<IOTAEditView>& View, int LineNr) {
  // The same number is passed as first and last line, so the range covers exactly one line. The
  // loop below removes a CR LF pair as well as a single break character.
  QString Line = TToolsAPIUtils::GetEditorLines(View->Buffer(), LineNr, LineNr);
  while (Line.endsWith(QLatin1Char('\n')) || Line.endsWith(QLatin1Char('\r'))) Line.chop(1);
  return Line;
}

// Line without its trailing blanks (spaces and tabs).
int StrippedLength(const QString& Line) {
  // Counts back from the end, so "ab" followed by a space and a tab gives 2, and a line of blanks
  // only gives 0.
  int Length = static_cast<int>(Line.size());
  while (Length > 0 && (Line[Length - 1] == QLatin1Char(' ') || Line[Length - 1] == QLatin1Char('\t'))) --Length;
  return Length;
}

}  // namespace

TIDEEditorInterface::TIDEEditorInterface() = default;

TIDEEditorInterface::~TIDEEditorInterface() = default;

// While this is false, UnElideCursor returns before it touches any bookmark.
bool TIDEEditorInterface::AutoUnElideCursor() { return false; }

bool TIDEEditorInterface::AutoUnElideModule() { return false; }

// The view is asked for anew on each call because the user may switch editors in between. It can
// be null, so callers test it, and a method should keep one result for all its steps.
std::shared_ptr<IOTAEditView> TIDEEditorInterface::GetView() { return ToolsAPIUtils().GetCurView(); }

TOTAEditPos TIDEEditorInterface::CharPosToEditPos(const std::shared_ptr<IOTAEditView>& View, int Line, int Col) {
  const TOTACharPos CharPos{std::max(Col, 0) + 1, std::max(Line, 0) + 1};
  TOTAEditPos Result{CharPos.CharIndex, CharPos.Line};
  View->ConvertCharToEdit(CharPos, Result);
  Result.Col -= 1;
  return Result;
}

// The caller must have checked the view already: null is an assertion failure here, not a case
// that is skipped.
void TIDEEditorInterface::UnElideModule(const std::shared_ptr<IOTAEditView>& View) {
  KYX_ASSERT(View != nullptr, "UnElideModule without a view");
  if (AutoUnElideModule()) TToolsAPIUtils::UnElideAllBlocks(View);
}

// Works at the place where the cursor stands, so the cursor must be set before this is called.
void TIDEEditorInterface::UnElideCursor(const std::shared_ptr<IOTAEditView>& View) {
  KYX_ASSERT(View != nullptr, "UnElideCursor without a view");
  if (!AutoUnElideCursor()) return;
  // Going to a bookmark opens the folded region it stands in.
  constexpr std::int32_t UnElideBookmark = 12;
  // Number 12 lies outside the 0 to 9 that DropBookmark accepts, so a bookmark set through that
  // method is not overwritten.
  View->BookmarkRecord(UnElideBookmark);
  View->BookmarkGoto(UnElideBookmark);
}

// The order matters: the whole module is unfolded first, the old block is dropped before the
// cursor moves, and UnElideCursor comes last because it opens the region around the new cursor
// position. Repainting is left to the caller.
void TIDEEditorInterface::MoveCursor(const std::shared_ptr<IOTAEditView>& View, const TOTAEditPos& EditPos,
                                     bool ClearBlock) {
  UnElideModule(View);
  if (ClearBlock) {
    if (const auto Block = View->Block()) Block->Reset();
  }
  View->SetCursorPos(EditPos);
  UnElideCursor(View);
}

// Starts from the current editor buffer rather than from GetView. Closing the page is an action of
// the top view, and Supports yields null when that view does not offer the interface, in which
// case nothing is closed.
void TIDEEditorInterface::CloseCurModule() {
  const auto Buffer = ToolsAPIUtils().GetCurEditor();
  if (!Buffer) return;
  if (const auto Actions = Supports<IOTAEditActions>(Buffer->TopView())) Actions->ClosePage();
}

void TIDEEditorInterface::CopySelection() {
  const auto View = GetView();
  if (!View) return;
  // The argument false means that the clipboard content is replaced, not appended to.
  if (const auto Block = View->Block()) Block->Copy(false);
}

void TIDEEditorInterface::CutSelection() {
  const auto View = GetView();
  if (!View) return;
  if (const auto Block = View->Block()) Block->Cut(false);
  View->Paint();
}

// A bookmark is recorded at the cursor, so the cursor is moved to the place first and stays there.
// Numbers outside 0 to 9 are ignored before anything moves. The block is not reset, unlike in
// MoveCursor.
void TIDEEditorInterface::DropBookmark(int LineNr, int Column, int BookMarkID) {
  if (BookMarkID < 0 || BookMarkID > 9) return;
  const auto View = GetView();
  if (!View) return;
  View->SetCursorPos(CharPosToEditPos(View, LineNr, Column));
  View->BookmarkRecord(BookMarkID);
}

// Shows the buffer, gives its view the focus and only then considers the Escape key. The tests
// come after the focus call so that they see the state it left behind; each of them can end the
// method with the focus moved but no key sent.
void TIDEEditorInterface::FocusEditor() {
  const auto View = GetView();
  if (!View) return;
  if (const auto Buffer = View->Buffer()) Buffer->Show();
  TToolsAPIUtils::FocusEditorView(View);
  // The Escape ends whatever the IDE's editor was in the middle of (a code-completion list, an
  // incremental search); never while the user holds a modifier or works in another program.
  const Qt::KeyboardModifiers Down = SystemKeysDown();
  // A held modifier would combine with the key: under Windows, Ctrl+Escape opens the Start menu
  // and Alt+Escape switches windows.
  if (Down & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier)) return;
  if (!TToolsAPIUtils::IsEditorFocused()) return;
  // Qt reports no active window when none of this application's windows is active, so the key
  // would go to another program.
  if (QApplication::activeWindow() == nullptr) return;
  SystemSendKey(Qt::Key_Escape);
}

// An empty string stands for a missing view as well as for an empty buffer; the caller cannot tell
// them apart.
QString TIDEEditorInterface::GetCode() {
  const auto View = GetView();
  return View ? TToolsAPIUtils::EditorBufAsString(View->Buffer()) : QString();
}

QString TIDEEditorInterface::GetCodeLines(int StartLine, int EndLine) {
  const auto View = GetView();
  return View ? TToolsAPIUtils::GetEditorLines(View->Buffer(), StartLine, EndLine) : QString();
}

// Gives the cursor as a 0-based line and character index: character position (3, 12) becomes
// LineNr 11 and Column 3. On false both outputs keep their old values. The result differs from
// GetVirtualCursorPos on lines with tabs, where one character can span several edit columns.
bool TIDEEditorInterface::GetCursorPos(int& LineNr, int& Column) {
  const auto View = GetView();
  if (!View) return false;
  const TOTAEditPos EditPos = View->CursorPos();
  TOTACharPos CharPos;
  if (!View->ConvertEditToChar(EditPos, CharPos)) {
    // The flag is not reset here, so repeated polling of an unconvertible position writes one
    // message instead of flooding the message view.
    if (!FMsgShown) {
      FMsgShown = true;
      KyxMessageServer()->AddMessageFmt(u"Caught exception in EditorInterface.InternalGetCursorPos. EditPos (%d:%d)",
                                        {EditPos.Line, EditPos.Col});
    }
    return false;
  }
  LineNr = CharPos.Line - 1;
  Column = CharPos.CharIndex;
  return true;
}

bool TIDEEditorInterface::GetRawCursorPos(int& LineNr, int& Column) { return GetCursorPos(LineNr, Column); }

// P is written only when the screen position could be found.
bool TIDEEditorInterface::GetCursorScreenPos(TPoint& P) {
  QPoint Point;
  if (!TToolsAPIUtils::GetCursorScreenPosition(GetView(), Point)) return false;
  P = TPoint{Point.x(), Point.y()};
  return true;
}

// The language argument is not used. The result is true as soon as there is a view, even if the
// buffer options or the environment options are unavailable; the fields they would fill then keep
// the values the caller put in, so Options should be initialised beforehand.
bool TIDEEditorInterface::GetEditorOptions(TSourceLanguageKind, TEditorInterfaceOptions& Options) {
  const auto View = GetView();
  if (!View) return false;
  const auto Buffer = View->Buffer();
  if (const auto BufferOptions = Buffer ? Buffer->BufferOptions() : nullptr) {
    Options.BlockIndention = BufferOptions->BlockIndent();
    Options.UseTabs = BufferOptions->UseTabCharacter();
  }
  const auto Services = IDEService<IOTAServices>();
  if (const auto Environment = Services ? Services->GetEnvironmentOptions() : nullptr) {
    Options.FontName = Environment->GetOptionValue(QStringLiteral("EditorFont")).toString();
    Options.FontSize = Environment->GetOptionValue(QStringLiteral("FontSize")).toInt();
  }
  return true;
}

// The rectangle is in 0-based edit columns and rows: a block starting at row 10, column 5 gives
// Top 9 and Left 4. R is filled even when the block is invalid, so the return value decides
// whether it means a selection.
bool TIDEEditorInterface::GetSelRect(TRect& R) {
  const auto View = GetView();
  const auto Block = View ? View->Block() : nullptr;
  if (!Block) {
    R = TRect{0, 0, 0, 0};
    return false;
  }
  R = TRect{Block->StartingColumn() - 1, Block->StartingRow() - 1, Block->EndingColumn() - 1, Block->EndingRow() - 1};
  return Block->IsValid();
}

QString TIDEEditorInterface::GetSelText() { return TToolsAPIUtils::GetSelectedText(GetView()); }

// Takes the edit position as it is, without converting it to a character, so tabs count with their
// full width and a cursor standing past the end of the line keeps its column.
bool TIDEEditorInterface::GetVirtualCursorPos(int& LineNr, int& Column) {
  const auto View = GetView();
  if (!View) return false;
  const TOTAEditPos EditPos = View->CursorPos();
  LineNr = EditPos.Line - 1;
  Column = EditPos.Col - 1;
  return true;
}

// Like GetSelRect, but the columns go through a character position. With an invalid block this
// method leaves R untouched, while a missing block sets it to zeros.
bool TIDEEditorInterface::GetVirtualSelRect(TRect& R) {
  const auto View = GetView();
  const auto Block = View ? View->Block() : nullptr;
  if (!Block) {
    R = TRect{0, 0, 0, 0};
    return false;
  }
  if (!Block->IsValid()) return false;
  // A block column is an edit column (tabs expanded); the virtual column is counted from the
  // byte index in the line, so the edit column goes through the character position first.
  const auto VirtualColumn = [&View](std::int32_t Row, std::int32_t Column) {
    TOTACharPos CharPos;
    // If the position cannot be converted, the 0-based edit column serves as a fallback instead of
    // failing the whole call; the same holds below for a negative offset.
    if (!View->ConvertEditToChar({Column, Row}, CharPos)) return Column - 1;
    // Both offsets count from the start of the buffer, so their difference is the byte index
    // within the line: a line starting at 200 and a position of 207 give 7.
    const std::int32_t LineStart = View->CharPosToPos({0, Row});
    const std::int32_t Pos = View->CharPosToPos(CharPos);
    if (LineStart < 0 || Pos < 0) return Column - 1;
    return TToolsAPIUtils::ByteIndexToVirtualCharIndex(View, Row - 1, Pos - LineStart);
  };
  R.Top = Block->StartingRow() - 1;
  R.Bottom = Block->EndingRow() - 1;
  R.Left = VirtualColumn(Block->StartingRow(), Block->StartingColumn());
  R.Right = VirtualColumn(Block->EndingRow(), Block->EndingColumn());
  return true;
}

// Tells whether the cursor stands after the last non-blank character of its line, trailing blanks
// included. With "foo" and two spaces, index 3 is right behind the text and gives false, while
// index 4 gives true.
bool TIDEEditorInterface::IsCursorBeyondEOL() {
  const auto View = GetView();
  if (!View) return false;
  const TOTAEditPos Kept = View->CursorPos();
  TOTACharPos CharPos;
  bool Result = false;
  if (View->ConvertEditToChar(Kept, CharPos)) {
    const int Stripped = StrippedLength(ViewLine(View, CharPos.Line - 1));
    // A cursor before the end of the text needs no further test and leaves the result false.
    if (CharPos.CharIndex >= Stripped) {
      // The character position is converted back to catch a cursor in the empty space behind the
      // line: if the way back lands on another line or further left, no character lies under the
      // original column.
      TOTAEditPos Back;
      if (View->ConvertCharToEdit(CharPos, Back))
        Result = Back.Line != Kept.Line || Back.Col < Kept.Col || Stripped < CharPos.CharIndex;
    }
  }
  OutputDebugStrFmt(u"IsCursorBeyondEOL = %s", {Result ? QStringLiteral("True") : QStringLiteral("False")}, 0);
  return Result;
}

bool TIDEEditorInterface::IsEditorFocused() { return TToolsAPIUtils::IsEditorFocused(); }

void TIDEEditorInterface::MakeCursorVisible() {
  int Line, Column;
  // The values are not used. The call serves as a test, so a view whose cursor position cannot be
  // converted is not scrolled.
  if (!GetCursorPos(Line, Column)) return;
  const auto View = GetView();
  if (!View) return;
  View->MoveViewToCursor();
  View->Paint();
}

QString TIDEEditorInterface::ModuleName() {
  const auto View = GetView();
  const auto Buffer = View ? View->Buffer() : nullptr;
  return Buffer ? Buffer->FileName() : QString();
}

// Success means that a source editor for the file came back, whether or not it is the current one
// afterwards.
bool TIDEEditorInterface::OpenModule(const QString& FileName) {
  return ToolsAPIUtils().OpenSourceEditor(FileName) != nullptr;
}

// The selected block is deleted before pasting so that the clipboard text replaces it. Without a
// block the text is simply inserted at the cursor.
void TIDEEditorInterface::PasteSelection() {
  const auto View = GetView();
  if (!View) return;
  if (const auto Block = View->Block()) Block->Delete();
  if (const auto Position = View->Position()) Position->Paste();
  View->Paint();
}

// The first argument of Scroll is rows and the second columns, so this moves only vertically, and
// the cursor is not set here.
void TIDEEditorInterface::ScrollLine(int Delta) {
  const auto View = GetView();
  if (!View) return;
  View->Scroll(Delta, 0);
  View->Paint();
}

void TIDEEditorInterface::SelectLines(int StartLn, int EndLn) { SelectLinesEx(StartLn, EndLn, StartLn); }

void TIDEEditorInterface::SelectLinesEx(int StartLn, int EndLn, int TopLine) {
  const auto View = GetView();
  if (!View) return;
  const auto Block = View->Block();
  if (!Block) return;
  UnElideModule(View);
  // The style belongs to the editor's block and outlives this call, so it is kept here and put
  // back at the end.
  const TOTABlockType SavedStyle = Block->Style();
  // The block stays hidden while its two ends are being set.
  Block->SetVisible(false);
  // A line number that cannot be a row (negative, or the largest integer meaning "none") starts
  // at the first row.
  const auto Row = [](int Line, int Add, int Fallback) {
    // Comparing with INT_MAX - Add, rather than adding first, avoids a signed overflow: INT_MAX
    // with Add 1 gives the fallback.
    return Line < 0 || Line > INT_MAX - Add ? Fallback : Line + Add;
  };
  View->SetTopPos({1, Row(TopLine, 1, 1)});
  // The non-inclusive style leaves out the character at the end position; otherwise the first
  // character of the row after EndLn would be selected too.
  Block->SetStyle(btNonInclusive);
  const int StartRow = Row(StartLn, 1, 1);
  View->SetCursorPos({1, StartRow});
  // Has to run between setting the cursor and BeginBlock, because it moves to a bookmark at the
  // cursor. Only the start of the selection is unfolded this way.
  UnElideCursor(View);
  Block->BeginBlock();
  // The end never lies before the start: StartLn 9 with EndLn 3 gives start row 10 and end row 5,
  // which is raised to 10, so the block is empty rather than reversed.
  View->SetCursorPos({1, std::max(Row(EndLn, 2, 2), StartRow)});
  Block->EndBlock();
  // The host's EndBlock leaves the block as hidden as it was: the selection is shown here.
  if (Block->IsValid()) Block->SetVisible(true);
  View->Paint();
  Block->SetStyle(SavedStyle);
}

void TIDEEditorInterface::SetCursorPos(int Line, int Col) {
  const auto View = GetView();
  if (!View) return;
  MoveCursor(View, CharPosToEditPos(View, Line, Col), true);
  View->Paint();
}

// TopLine and FocusLine are 0-based. The cursor must already be at its new place, since its row
// limits how far up the view may be scrolled.
void TIDEEditorInterface::ScrollToTop(const std::shared_ptr<IOTAEditView>& View, int TopLine, int FocusLine) {
  const std::int32_t Rows = View->VisibleRows();
  // Centring can only move the top upwards. With 40 visible rows and FocusLine 100, a TopLine of
  // 95 becomes 80, while a TopLine of 70 stays.
  if (ScrollEditorViewsToCenter) TopLine = std::min(TopLine, FocusLine - Rows / 2);
  TopLine = std::max(TopLine, 0);
  const std::int32_t CursorLine = View->CursorPos().Line;
  // Keeps the cursor from falling below the window. With TopLine 10, cursor row 101 and 40 rows,
  // the top becomes 101 - 40 + 2 = 63, so rows 63 to 102 are visible and the cursor is in the last
  // but one.
  View->SetTopPos({1, std::max(TopLine + 1, CursorLine - Rows + 2)});
  View->Paint();
}

// The cursor is moved before scrolling because ScrollToTop reads it back from the view. SelPos is
// a character column; SetVirtualScrollPos is the counterpart for virtual columns.
void TIDEEditorInterface::SetScrollPos(int TopLine, int FocusLine, int SelPos) {
  const auto View = GetView();
  if (!View) return;
  MoveCursor(View, CharPosToEditPos(View, FocusLine, SelPos), true);
  ScrollToTop(View, TopLine, FocusLine);
}

void TIDEEditorInterface::SetVirtualScrollPos(int TopLine, int FocusLine, int Column) {
  const auto View = GetView();
  if (!View) return;
  // Clamped here so that the cursor conversion and the centring in ScrollToTop work from the same
  // line.
  FocusLine = std::max(FocusLine, 0);
  MoveCursor(View, TToolsAPIUtils::VirtualPosToEditPos(View, FocusLine, Column), true);
  ScrollToTop(View, TopLine, FocusLine);
}

// Shared by SetSelRect and SetVirtualSelRect. UsePosition chooses whether the ends are reached
// through the view's edit position object or by setting the view's cursor. Returns false, with
// nothing moved, if the block or a needed position object is missing.
bool TIDEEditorInterface::SelectBlock(const std::shared_ptr<IOTAEditView>& View, const TOTAEditPos& Start,
                                      const TOTAEditPos& End, bool UsePosition) {
  const auto Block = View->Block();
  const auto Position = UsePosition ? View->Position() : nullptr;
  if (!Block || (UsePosition && !Position)) return false;
  // Position takes row before column, whereas TOTAEditPos holds the column first; the named fields
  // keep the two from being swapped.
  const auto Move = [&](const TOTAEditPos& Pos) {
    if (UsePosition)
      Position->Move(Pos.Line, Pos.Col);
    else
      View->SetCursorPos(Pos);
  };
  UnElideModule(View);
  Move(Start);
  UnElideCursor(View);
  Block->BeginBlock();
  Move(End);
  Block->EndBlock();
  // An invalid block is neither shown nor repainted, but the cursor has already moved to End by
  // then.
  const bool Valid = Block->IsValid();
  if (Valid) {
    Block->SetVisible(true);
    View->Paint();
  }
  return Valid;
}

// Both corners are converted before SelectBlock unfolds anything or moves the cursor.
bool TIDEEditorInterface::SetSelRect(const TRect& R) {
  const auto View = GetView();
  if (!View) return false;
  return SelectBlock(View, CharPosToEditPos(View, R.Top, R.Left), CharPosToEditPos(View, R.Bottom, R.Right), false);
}

void TIDEEditorInterface::SetVirtualCursorPos(int LineNr, int Column) {
  const auto View = GetView();
  if (!View) return;
  MoveCursor(View, TToolsAPIUtils::VirtualPosToEditPos(View, LineNr, Column), true);
  View->Paint();
}

bool TIDEEditorInterface::SetVirtualSelRect(const TRect& R) {
  const auto View = GetView();
  if (!View) return false;
  return SelectBlock(View, TToolsAPIUtils::VirtualPosToEditPos(View, R.Top, R.Left),
                     TToolsAPIUtils::VirtualPosToEditPos(View, R.Bottom, R.Right), true);
}

// Brings the buffer to the front without taking the focus, in contrast to FocusEditor.
void TIDEEditorInterface::ShowEditor() {
  const auto View = GetView();
  if (!View) return;
  // Showing the buffer may destroy the widget that had the focus; QPointer becomes null in that
  // case, so the test below does not touch a dead object.
  const QPointer<QWidget> Focused = QApplication::focusWidget();
  if (const auto Buffer = View->Buffer()) Buffer->Show();
  if (Focused && Focused->isEnabled() && Focused->isVisible()) Focused->setFocus(Qt::OtherFocusReason);
}

// Shares ownership of the view, which therefore stays alive at least as long as this object.
TIDEViewInterface::TIDEViewInterface(std::shared_ptr<IOTAEditView> AView) : FView(std::move(AView)) {}

TIDEViewInterface::~TIDEViewInterface() = default;

// Answers with the view given at construction, even when another view is current in the IDE.
std::shared_ptr<IOTAEditView> TIDEViewInterface::GetView() { return FView; }

// --- designer ----------------------------------------------------------------------------

namespace {

// The owner chain of Name in the model: Name's owner, its owner and so on (nearest first).
QStringList OwnersOf(const QList<TOTAComponentInfo>& Components, const TOTAComponentInfo& Root, QString Name) {
  QStringList Result;
  // The count allows one step for each component and one for the root, so owner names that form a
  // circle end the loop instead of running for ever.
  for (int Guard = 0; Guard <= Components.size(); ++Guard) {
    QString Owner;
    if (SameText(Name, Root.Name)) {
      Owner = Root.OwnerName;
    } else {
      const auto It = std::find_if(Components.cbegin(), Components.cend(),
                                   [&Name](const TOTAComponentInfo& C) { return SameText(C.Name, Name); });
      // A name the model does not know ends the chain; the owners found so far are still returned.
      if (It == Components.cend()) break;
      Owner = It->OwnerName;
    }
    if (Owner.isEmpty()) break;
    Result << Owner;
    Name = Owner;
  }
  return Result;
}

// The component Name that the root owns (what the root's FindComponent finds); nullopt when
// there is none.
std::optional<TOTAComponentInfo> FindOwnedComponent(const std::shared_ptr<IOTADesigner>& Designer, const QString& Name) {
  // Only direct ownership by the root counts. A component with the right name inside a nested
  // owner, such as a frame on the form, is not found.
  if (!Designer || Name.isEmpty()) return std::nullopt;
  const QString RootName = Designer->Root().Name;
  const QList<TOTAComponentInfo> Components = Designer->Components();
  for (const TOTAComponentInfo& Component : Components)
    if (SameText(Component.Name, Name) && SameText(Component.OwnerName, RootName)) return Component;
  return std::nullopt;
}

}  // namespace

TIDEDesignerInterface::TIDEDesignerInterface() = default;

TIDEDesignerInterface::~TIDEDesignerInterface() = default;

// With null from here, LookupDesigner finds no designer.
std::shared_ptr<IOTAFormEditor> TIDEDesignerInterface::GetFormEditor() { return nullptr; }

std::shared_ptr<IOTADesigner> TIDEDesignerInterface::LookupDesigner() {
  const auto FormEditor = GetFormEditor();
  return FormEditor ? FormEditor->FormDesigner() : nullptr;
}

// A designer held by AquireDesigner takes precedence; without one, the lookup is repeated on each
// call and may answer differently from one call to the next.
std::shared_ptr<IOTADesigner> TIDEDesignerInterface::GetFormDesigner() { return FDesigner ? FDesigner : LookupDesigner(); }

// If the lookup yields null nothing is held, and GetFormDesigner goes on looking up for itself.
// Each new call replaces the designer held before.
void TIDEDesignerInterface::AquireDesigner() { FDesigner = LookupDesigner(); }

void TIDEDesignerInterface::ReleaseDesigner() { FDesigner.reset(); }

// Returns a record that this object owns; callers must not delete it. The slot is keyed by the
// lower-case name and reused, so a pointer handed out earlier stays the same and shows the values
// of the latest call for that name.
TDesignerComponent* TIDEDesignerInterface::Record(const TOTAComponentInfo& Info) {
  auto& Slot = FRecords[Info.Name.toLower()];
  if (!Slot) Slot = std::make_unique<TDesignerComponent>();
  Slot->Name = Info.Name;
  Slot->ClassName = Info.ClassName;
  Slot->IsControl = Info.IsControl;
  return Slot.get();
}

// False for a null designer, so callers may use Designer without a further test once this has
// returned true.
bool TIDEDesignerInterface::IsRootClass(const std::shared_ptr<IOTADesigner>& Designer, const QString& ClassName) {
  return Designer && SameText(Designer->Root().ClassName, ClassName);
}

TDesignerComponent* TIDEDesignerInterface::GetRootComponent() {
  const auto Designer = GetFormDesigner();
  return Designer ? Record(Designer->Root()) : nullptr;
}

TDesignerCapabilities TIDEDesignerInterface::Capabilities() {
  return TDesignerCapabilities::Range(dsgnSelectComponent, dsgnRenameClass);
}

QString TIDEDesignerInterface::ResourceClassName() {
  const auto Designer = GetFormDesigner();
  return Designer ? Designer->Root().ClassName : QString();
}

bool TIDEDesignerInterface::IsResourceModule() { return GetFormDesigner() != nullptr; }

// --- the form tree ---------------------------------------------------------------------------

QStringList TIDEDesignerInterface::GetOwnedComponents(const QString& Owner) {
  // Lists only direct children in the ownership tree; components owned by one of them need another
  // call with that name.
  QStringList Result;
  if (const auto Designer = GetFormDesigner())
    for (const TOTAComponentInfo& Info : Designer->Components())
      if (SameText(Info.OwnerName, Owner)) Result << Info.Name;
  return Result;
}

QString TIDEDesignerInterface::GetComponentClassName(const QString& Name) {
  const auto Designer = GetFormDesigner();
  if (!Designer) return QString();
  // The root is compared separately, before the component list is searched.
  if (SameText(Designer->Root().Name, Name)) return Designer->Root().ClassName;
  for (const TOTAComponentInfo& Info : Designer->Components())
    if (SameText(Info.Name, Name)) return Info.ClassName;
  return QString();
}

QString TIDEDesignerInterface::GetComponentText(const QString& Name) {
  const auto Designer = GetFormDesigner();
  return Designer ? Designer->ComponentFacts(Name).Text : QString();
}

// The root has its own query for this; other components are answered from their facts.
bool TIDEDesignerInterface::IsWindowedControl(const QString& Name) {
  const auto Designer = GetFormDesigner();
  if (!Designer) return false;
  if (SameText(Designer->Root().Name, Name)) return Designer->RootIsWindowed();
  return Designer->ComponentFacts(Name).IsWindowed;
}

// Goes by the visual parent, not by the owner: a button on a panel is a child of the panel even
// though the form owns it. Action lists are left out explicitly.
QStringList TIDEDesignerInterface::GetChildControls(const QString& Name) {
  QStringList Result;
  if (const auto Designer = GetFormDesigner())
    for (const TOTAComponentInfo& Info : Designer->Components()) {
      const TOTAComponentFacts Facts = Designer->ComponentFacts(Info.Name);
      if (Info.IsControl && !Facts.IsActionList && SameText(Facts.Parent, Name)) Result << Info.Name;
    }
  return Result;
}

bool TIDEDesignerInterface::IsActionList(const QString& Name) {
  const auto Designer = GetFormDesigner();
  return Designer && Designer->ComponentFacts(Name).IsActionList;
}

namespace {

TDesignerAction DesignerAction(const QString& Name, const TOTAComponentFacts& Facts) {
  // The values are matched by position, so their order must follow that of TDesignerAction.
  return TDesignerAction{Name, Facts.Text, Facts.ShortCut, Facts.Category, Facts.ActionList, Facts.IsCustomAction};
}

}  // namespace

QList<TDesignerAction> TIDEDesignerInterface::GetActionListActions(const QString& ActionList) {
  QList<TDesignerAction> Result;
  if (const auto Designer = GetFormDesigner())
    for (const TOTAComponentInfo& Info : Designer->Components()) {
      const TOTAComponentFacts Facts = Designer->ComponentFacts(Info.Name);
      // The test for an empty list name keeps components that belong to no action list from
      // matching when ActionList itself is empty.
      if (!Facts.ActionList.isEmpty() && SameText(Facts.ActionList, ActionList)) Result << DesignerAction(Info.Name, Facts);
    }
  return Result;
}

// Follows the control to the name of its action, and from there to the component with that name.
// Action is written only on success.
bool TIDEDesignerInterface::GetControlAction(const QString& Control, TDesignerAction& Action) {
  const auto Designer = GetFormDesigner();
  if (!Designer) return false;
  const QString Name = Designer->ComponentFacts(Control).Action;
  if (Name.isEmpty()) return false;
  for (const TOTAComponentInfo& Info : Designer->Components()) {
    if (!SameText(Info.Name, Name)) continue;
    const TOTAComponentFacts Facts = Designer->ComponentFacts(Info.Name);
    // An action that belongs to no action list is treated as if the control had none.
    if (Facts.ActionList.isEmpty()) return false;
    Action = DesignerAction(Info.Name, Facts);
    return true;
  }
  return false;
}

bool TIDEDesignerInterface::SetComponentText(const QString& Name, const QString& Text) {
  const auto Designer = GetFormDesigner();
  return Designer && Designer->SetComponentText(Name, Text);
}

bool TIDEDesignerInterface::SetActionShortCut(const QString& Action, uint16_t ShortCut) {
  const auto Designer = GetFormDesigner();
  return Designer && Designer->SetActionShortCut(Action, ShortCut);
}

// The window is tested first, so the active control is asked for only when there is both a window
// and a designer. An open form behind the code editor therefore does not count as active.
bool TIDEDesignerInterface::IsDesignerActive() {
  QWidget* Window = ToolsAPIUtils().GetEditorWindow();
  return Window != nullptr && IsResourceModule() &&
         TToolsAPIUtils::GetActiveEditorWindowControl(Window) == ewcFormDesigner;
}

bool TIDEDesignerInterface::IsVCLComponentBased() { return true; }

// Any exception on the way is logged and answered with mctNoComponent, so the caller sees a class
// that is not a designer class instead of an error.
TKvComponentType TIDEDesignerInterface::DesignerClassType(const QString& Name) {
  try {
    const auto Designer = GetFormDesigner();
    if (!IsRootClass(Designer, Name)) return mctNoComponent;
    return Designer->RootIsWindowed() ? mctTControl : mctNonVisual;
  } catch (...) {
    OutputDebugStr(QStringLiteral("IsDesignerClass Excepted"), 0);
    return mctNoComponent;
  }
}

// The cheap tests on the code item come first, so the designer is fetched only for a field with
// default visibility. The field must then belong to the root's class and match a component the
// root owns.
TKvComponentType TIDEDesignerInterface::GetComponentType(TCodeItem* X) {
  if (X == nullptr || X->Kind() != ckField || X->Visibility() != scDefault) return mctNoComponent;
  const auto Designer = GetFormDesigner();
  if (!IsRootClass(Designer, X->ParentName())) return mctNoComponent;
  const auto Component = FindOwnedComponent(Designer, X->Name());
  if (!Component) return mctNoComponent;
  return Component->IsControl ? mctTControl : mctNonVisual;
}

// The designer has to know the method by name; a matching kind, visibility and class alone are not
// enough.
bool TIDEDesignerInterface::IsEventHandler(TCodeItem* X) {
  if (X == nullptr || X->Kind() != ckMethod || X->Visibility() != scDefault) return false;
  const auto Designer = GetFormDesigner();
  return IsRootClass(Designer, X->ParentName()) && Designer->MethodExists(X->Name());
}

// Appends to HandlerNames without clearing it. Unlike IsEventHandler, it does not ask the designer
// whether each method exists, so other methods with default visibility are listed as well.
void TIDEDesignerInterface::GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames) {
  if (C == nullptr || !IsDesignerClass(C->Name())) return;
  for (int I = 0; I < C->ChildCount(); ++I) {
    const TCodeItem* Item = C->Children(I);
    if (Item->Kind() == ckMethod && Item->Visibility() == scDefault) HandlerNames.Add(Item->Name());
  }
}

// The first property with the name decides. If it is not bound to a method of the root, the result
// is empty, just as when there is no such property.
QString TIDEDesignerInterface::RootHandler(const QString& EventName) {
  const auto Designer = GetFormDesigner();
  if (!Designer) return {};
  const QList<TOTAMethodProperty> Properties = Designer->MethodProperties(Designer->Root().Name);
  for (const TOTAMethodProperty& Property : Properties)
    if (SameText(Property.Name, EventName)) return Property.Kind == mvRootMethod ? Property.Method : QString();
  return {};
}

QString TIDEDesignerInterface::GetDesignerConstructor() { return RootHandler(QStringLiteral("OnCreate")); }

QString TIDEDesignerInterface::GetDesignerDestructor() { return RootHandler(QStringLiteral("OnDestroy")); }

// Appends one entry for each matching event to List, walking the ownership tree from the root. An
// empty Handler lists the events of all handlers. The first argument is not used, and true only
// means that the search ran: List may have gained nothing.
bool TIDEDesignerInterface::GetEventHandlerInfo(const QString&, const QString& Handler, TEventInfoList& List) {
  const auto Designer = GetFormDesigner();
  if (!Designer) return false;
  // A handler unknown to the designer is refused before anything is added to List.
  if (!Handler.isEmpty() && !Designer->MethodExists(Handler)) return false;
  const TOTAComponentInfo Root = Designer->Root();
  const QList<TOTAComponentInfo> Components = Designer->Components();
  // The path of a component: its name after its owners' names that have an owner themselves.
  const auto PathOf = [&](const QString& Name) {
    QStringList Parts{Name};
    const QStringList Owners = OwnersOf(Components, Root, Name);
    // The last owner is left out because it has no owner itself. If Button1 is owned by Frame1 and
    // that by Form1, which has no owner, the owners are Frame1 and Form1 and the path is
    // Frame1.Button1.
    for (int I = 0; I + 1 < Owners.size(); ++I) Parts.prepend(Owners[I]);
    return Parts.join(QLatin1Char('.'));
  };
  std::vector<QString> Visited;
  // A std::function is used because the lambda calls itself. The names already visited stop
  // circular ownership and keep a name that occurs twice from being reported twice.
  const std::function<void(const QString&)> Visit = [&](const QString& Name) {
    if (std::any_of(Visited.cbegin(), Visited.cend(), [&Name](const QString& V) { return SameText(V, Name); })) return;
    Visited.push_back(Name);
    const QList<TOTAMethodProperty> Properties = Designer->MethodProperties(Name);
    for (const TOTAMethodProperty& Property : Properties) {
      if (Property.Kind != mvRootMethod && Property.Kind != mvRootNoCode) continue;
      // A property of kind mvRootNoCode has no method name to report and is listed under a
      // placeholder.
      const QString HandlerName = Property.Kind == mvRootMethod ? Property.Method : QStringLiteral("[nil]");
      if (Handler.isEmpty() || SameText(Handler, HandlerName)) List.AddEventInfo(PathOf(Name), Property.Name, HandlerName);
    }
    for (const TOTAComponentInfo& Component : Components)
      if (SameText(Component.OwnerName, Name)) Visit(Component.Name);
  };
  Visit(Root.Name);
  return true;
}

// Adds the records in the order of the designer's selection. They remain owned by this object, and
// a selected name found neither as the root nor among the components is skipped.
void TIDEDesignerInterface::GetSelectedComponents(TList& List) {
  const auto Designer = GetFormDesigner();
  if (!Designer) return;
  const TOTAComponentInfo Root = Designer->Root();
  const QList<TOTAComponentInfo> Components = Designer->Components();
  const QStringList Selection = Designer->Selection();
  for (const QString& Name : Selection) {
    if (SameText(Name, Root.Name)) {
      List.Add(Record(Root));
      continue;
    }
    for (const TOTAComponentInfo& Component : Components)
      if (SameText(Component.Name, Name)) List.Add(Record(Component));
  }
}

// Renaming the class means renaming the root, so NewName must start with the prefix letter:
// TMainForm makes the root MainForm.
bool TIDEDesignerInterface::RenameClass(const QString& OldName, const QString& NewName) {
  const auto Designer = GetFormDesigner();
  if (!IsRootClass(Designer, OldName)) return false;
  // The designer names the class "T" followed by the root's name.
  Designer->RenameRoot(NewName.mid(1));
  Designer->Modified();
  return true;
}

// The component must be owned directly by the root of BaseClass. The module is marked as modified
// only after the designer has accepted the new name.
bool TIDEDesignerInterface::RenameComponent(const QString& BaseClass, const QString& OldName, const QString& NewName) {
  const auto Designer = GetFormDesigner();
  if (!IsRootClass(Designer, BaseClass) || !FindOwnedComponent(Designer, OldName)) return false;
  if (!Designer->RenameComponent(OldName, NewName)) return false;
  Designer->Modified();
  return true;
}

bool TIDEDesignerInterface::RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName) {
  const auto Designer = GetFormDesigner();
  // The class test must stay first, since it also guards against a null Designer before
  // MethodExists is called on it.
  if (!IsRootClass(Designer, BaseClass) || !Designer->MethodExists(OldName)) return false;
  if (!Designer->RenameMethod(OldName, NewName)) return false;
  Designer->Modified();
  return true;
}

// Uses LookupDesigner, so a designer held by AquireDesigner is passed over in favour of the one
// the form editor has now. The selection methods below do the same.
bool TIDEDesignerInterface::DeleteComponent(const QString& BaseClass, const QString& Name) {
  const auto Designer = LookupDesigner();
  if (!IsRootClass(Designer, BaseClass) || !FindOwnedComponent(Designer, Name)) return false;
  return Designer->DeleteComponent(Name);
}

void TIDEDesignerInterface::SelectComponent(const QString& BaseClass, const QString& Name) {
  const auto Designer = LookupDesigner();
  if (!Designer) return;
  const TOTAComponentInfo Root = Designer->Root();
  // The root is the default choice. It is selected for an empty Name or a class other than the
  // root's, while an unknown Name within the right class leaves the selection as it is.
  QString Found = Root.Name;
  if (!Name.isEmpty() && IsRootClass(Designer, BaseClass)) {
    if (const auto Component = FindOwnedComponent(Designer, Name))
      Found = Component->Name;
    else if (!SameText(Name, Root.Name))
      return;
  }
  Designer->SelectComponent(Found);
}

void TIDEDesignerInterface::SelectRoot(const QString&) {
  if (const auto Designer = LookupDesigner()) Designer->SelectComponent(Designer->Root().Name);
}

void TIDEDesignerInterface::ShowNonVisualComponents(bool IsVisible) {
  const auto Designer = GetFormDesigner();
  if (!Designer) return;
  // A missing designer is passed over silently, but a root that is not a form, such as a data
  // module, raises an exception the caller has to handle.
  if (!Designer->RootIsForm()) throw EKvToolsException(QStringLiteral("This function is only available for forms"));
  // The non-visual components stand on the form as windows of the container class; the model
  // shows or hides the windows of a class at once, so each matching class is asked once.
  const QStringList Windows = Designer->ChildWindowClasses();
  QStringList Done;
  // Runs from the last window to the first. Since Done is compared without regard to case, at most
  // one call is made, with the class name spelled as in the last match.
  for (auto It = Windows.crbegin(); It != Windows.crend(); ++It) {
    // Only the comparison uses the shortened name; the full one is passed on to the designer.
    const QString ClassName = It->left(255);
    if (!SameText(ClassName, QStringLiteral("TContainer")) || Done.contains(ClassName, Qt::CaseInsensitive)) continue;
    Done << ClassName;
    Designer->ShowChildWindows(*It, IsVisible);
  }
}

}  // namespace kyx
