// The edit synchroniser over an IDE edit buffer and the undo state of its last batch.
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"

#include "Common/JarnexLog.h"
#include "Engine/ModuleExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "ToolsApi/OTANotifiers.h"
#include "ToolsApi/OTAUtils.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <limits>

namespace kyx {

using namespace ota;

namespace {

// A writer position past every buffer's end.
constexpr std::int32_t EndOfBuffer = std::numeric_limits<std::int32_t>::max();

void TraceSync(const QString& Message) { OutputDebugStr(Message, OTANotifierTrace); }

// The 1-based line and column at which a #0 stands after Prefix (the text before it); CR LF,
// CR and LF each end a line.
TPoint NulPosition(const QString& Prefix) {
  int Line = 1;
  qsizetype LineStart = 0;
  for (qsizetype I = 0; I < Prefix.size(); ++I) {
    const QChar C = Prefix[I];
    if (C != u'\r' && C != u'\n') continue;
    // CR LF must count as one line end, so the LF is skipped here; otherwise every Windows line
    // break would raise the line number by two.
    if (C == u'\r' && I + 1 < Prefix.size() && Prefix[I + 1] == u'\n') ++I;
    ++Line;
    LineStart = I + 1;
  }
  return {static_cast<int>(Prefix.size() - LineStart) + 1, Line};
}

}  // namespace

// --- TEditorUndoState ----------------------------------------------------------------------

TEditorUndoState::TEditorUndoState(const QString& Buffer, const std::shared_ptr<IOTAEditBuffer>& Editor)
    : FBuffer(Buffer) {
  // Without an editor or a top view only the text is kept and FModuleName is not set; Undo refuses
  // a state with an empty module name.
  const auto View = Editor ? Editor->TopView() : nullptr;
  if (View) {
    FModuleName = Editor->FileName();
    TIDEViewInterface ViewInterface(View);
    FHasSelection = ViewInterface.GetSelRect(FSelection);
    ViewInterface.GetCursorPos(FLineNumber, FColumn);
    FTopPos = View->TopPos();
  }
  if (Valid()) HookNotifier(Editor);
}

TEditorUndoState::~TEditorUndoState() { UnhookNotifier(); }

// Registers a notifier with the module that owns the file, so that later changes can make this
// state stale. When the module lookup fails, the state is kept without a notifier.
void TEditorUndoState::HookNotifier(const std::shared_ptr<IOTAEditBuffer>& Editor) {
  TraceSync(QStringLiteral("EditorUndoState::HookNotifier"));
  std::shared_ptr<IOTAModule> Module;
  try {
    Module = ToolsAPIUtils().GetModuleServices()->FindModule(Editor->FileName());
  } catch (const EIntfCastError&) {
    return;
  }
  if (!Module) return;
  auto Notifier = std::make_shared<TOTAModuleNotifier>(Module);
  // The callbacks capture this, so they must be unwired before the state dies; the destructor does
  // that through UnhookNotifier.
  Notifier->OnModified = [this](TObject*) { ModuleChanged(); };
  Notifier->OnModuleRenamed = [this](const std::shared_ptr<IOTAModule>&, const QString&, const QString&) {
    ModuleChanged();
  };
  Notifier->OnDestroyed = [this](TObject*) { ModuleDestroyed(); };
  // A plain pointer that does not keep the notifier alive: ModuleDestroyed and UnhookNotifier must
  // both reset it. The index returned by AddNotifier is stored because RemoveNotifier needs it
  // later.
  FModuleNotifier = Notifier.get();
  Notifier->SetIndex(Module->AddNotifier(Notifier));
}

void TEditorUndoState::UnhookNotifier() {
  if (FModuleNotifier == nullptr) return;
  TraceSync(QStringLiteral("EditorUndoState::UnhookingNotifier"));
  TOTAModuleNotifier* Notifier = FModuleNotifier;
  // The field is cleared first, so a nested call during the removal finds nothing left to unhook.
  // Module and index are copied out for the same reason the removal comes last.
  FModuleNotifier = nullptr;
  const auto Module = Notifier->Module();
  const std::int32_t Index = Notifier->Index();
  Notifier->UnwireEvents();
  Notifier->SetOwner(nullptr);
  // The removal may free the notifier: nothing of it is used after this.
  if (Index >= 0 && Module) Module->RemoveNotifier(Index);
}

void TEditorUndoState::ModuleChanged() {
  // Changes are ignored until CloseBatch switches capturing on; otherwise the batch's own writes
  // would discard the very state that is meant to undo them.
  if (FCapturingEvents) Invalidate();
}

void TEditorUndoState::ModuleDestroyed() {
  // The pointer is dropped before Invalidate, so UnhookNotifier returns at once and does not call
  // RemoveNotifier on a module that is going away.
  if (FModuleNotifier != nullptr) FModuleNotifier->SetOwner(nullptr);
  FModuleNotifier = nullptr;
  Invalidate();
}

void TEditorUndoState::Invalidate() {
  TraceSync(QStringLiteral("EditorUndoState::Invalidate"));
  FModuleName.clear();
  FBuffer.clear();
  UnhookNotifier();
}

void TEditorUndoState::Undo(const std::shared_ptr<IOTAEditBuffer>& Editor) {
  // The state fits one file only: if another file, or none, is in the editor by now, the undo
  // stops by exception before it touches any text. File names are compared without regard to case.
  if (!Editor || FModuleName.isEmpty() || !SameText(Editor->FileName(), FModuleName)) Abort();
  // The writes below can raise the modified event themselves. With capturing still on, that would
  // call Invalidate and empty FBuffer before it is inserted.
  FCapturingEvents = false;
  {
    // The text exactly as it was, final line break included, as one undo step.
    const auto Writer = Editor->CreateUndoableWriter();
    if (Writer) {
      Writer->DeleteTo(EndOfBuffer);
      Writer->Insert(TToolsAPIUtils::EncodeStringForEditor(FBuffer).constData());
    }
  }
  // The view is positioned after the writer's block has ended, so the saved positions meet the
  // restored text. A saved selection takes the place of the cursor position.
  if (const auto View = Editor->TopView()) {
    View->SetTopPos(FTopPos);
    TIDEViewInterface ViewInterface(View);
    if (FHasSelection) ViewInterface.SetSelRect(FSelection);
    else ViewInterface.SetCursorPos(FLineNumber, FColumn);
    View->Paint();
  }
  // A state serves for one undo; after this its text and module name are gone.
  Invalidate();
}

// --- TIDEEditSynchronizer ------------------------------------------------------------------

TIDEEditSynchronizer::TIDEEditSynchronizer() : FEditBuffer(std::make_unique<TStringList>()) {}

TIDEEditSynchronizer::~TIDEEditSynchronizer() {
  FUndoState.reset();
  FEditor.reset();
}

TStrings* TIDEEditSynchronizer::BeginEdit(bool AllowReadOnly, bool Generic) {
  ++FEditCount;
  // Nested calls share the outer batch's mirror, editor and undo state; their AllowReadOnly and
  // Generic arguments have no effect.
  if (FEditCount > 1) return FEditBuffer.get();
  try {
    // The previous batch's undo ends as soon as a new outermost batch starts, even if that batch
    // then fails to open.
    ClearUndoState();
    FEditBuffer->Clear();
    KYX_ASSERT(!FEditor, "An edit buffer is held outside a batch");
    // The editor is looked up once and held for the whole batch. GetEditor returns this one while
    // FEditCount is above zero, so a switch of the active editor cannot divert later writes.
    FEditor = LookupEditor();
    if (!GetEditor()) Abort();
    if (!Generic && (ExplorerRegistry == nullptr || !ExplorerRegistry->IsSourceModule(FEditor->FileName()))) Abort();
    if (IsEditorDirty()) {
      KyxMessageServer()->AddMessage(QStringLiteral("Explorer not in sync with modified source. Editing aborted"));
      KyxMessageServer()->ShowMessages();
      Abort();
    }
    if (!AllowReadOnly && FEditor->IsReadOnly()) {
      TQuestion Question;
      Question.DlgType = mtConfirmation;
      Question.Buttons = {mbOK, mbCancel};
      const TQuestionAnswer Answer = TQuestionDialogMessage::Execute(
          this, QStringLiteral("Edit buffer is marked read only. Set to read/write to allow editing?"), Question);
      if (Answer.ModalResult != mrOk) Abort();
      // CloseBatch does not set the flag back, so the buffer stays writable after the batch.
      FEditor->SetIsReadOnly(false);
    }
    const QString Text = TToolsAPIUtils::EditorBufAsString(FEditor);
    // The whole text is kept apart from the mirror, because RollBackEdit needs it unchanged after
    // the mirror has been edited.
    FBatchText = Text;
    // A #0 is refused because text goes back to the writer as a bare character pointer, which
    // would end at the first #0. The exception passes through the handler below, which resets the
    // batch.
    const qsizetype Nul = Text.indexOf(QChar(0));
    FEditBuffer->SetText(Nul < 0 ? QStringView(Text) : QStringView(Text).left(Nul));
    if (Nul >= 0) {
      const TPoint At = NulPosition(Text.left(Nul));
      throw EKvToolsException(
          Format(u"Kyx cannot edit source.\rDelphi Editor Buffer contains bad #0 character in line %d : %d.", {At.Y, At.X}));
    }
    // Taken before the first write, so it holds the text, selection and scroll position from
    // before the batch. Batches opened with AllowReadOnly get no undo state.
    if (!AllowReadOnly && FUndoEnabled) FUndoState = std::make_unique<TEditorUndoState>(Text, FEditor);
    // Armed once per batch. The first write clears it, and RollBackEdit reads it to tell whether
    // there is anything to restore.
    FNotifyBufferModifying = true;
    return FEditBuffer.get();
  } catch (...) {
    // Only an outermost call gets here, since nested ones return before the try. Resetting
    // everything lets the next BeginEdit start afresh.
    FEditCount = 0;
    FEditBuffer->Clear();
    FBatchText.clear();
    FEditor.reset();
    throw;
  }
}

// Shared end of EndEdit and CancelEdit. A failure while clearing the mirror is logged and not
// passed on, so the editor is still released and capturing still starts.
void TIDEEditSynchronizer::CloseBatch() {
  try {
    FEditBuffer->Clear();
  } catch (const std::exception& E) {
    LogEndEditWhileUnwinding(E);
  }
  FEditor.reset();
  // From now on a change of the module by anyone else makes the state stale.
  if (FUndoState) FUndoState->SetCapturingEvents(true);
}

// Only the call that matches the outermost BeginEdit closes the batch: after two BeginEdit calls
// the count goes from 2 to 1 and then to 0. Surplus calls are ignored, which makes an EndEdit
// after CancelEdit harmless.
void TIDEEditSynchronizer::EndEdit() {
  if (FEditCount < 1) return;
  if (--FEditCount == 0) {
    FBatchText.clear();
    CloseBatch();
  }
}

// Ends all nesting levels at once and leaves the text already written in the buffer. The undo
// state survives, so that text can still be undone.
void TIDEEditSynchronizer::CancelEdit() {
  if (FEditCount > 0) {
    FEditCount = 0;
    CloseBatch();
  }
  FBatchText.clear();
  FEditor.reset();
}

// Puts the text from before the batch back and ends the batch at all levels. The result is False
// when no writer was available or the restoring write raised. FBatchText has to be used before
// CancelEdit, which clears it.
bool TIDEEditSynchronizer::RollBackEdit() {
  if (FEditCount <= 0) return true;
  // Nothing was written while the first write's notice is still due.
  bool Restored = FNotifyBufferModifying;
  if (!Restored) {
    try {
      if (const auto Writer = FEditor ? FEditor->CreateUndoableWriter() : nullptr) {
        Writer->DeleteTo(EndOfBuffer);
        Writer->Insert(TToolsAPIUtils::EncodeStringForEditor(FBatchText).constData());
        Restored = true;
      }
    } catch (const std::exception& E) {
      LogEndEditWhileUnwinding(E);
    }
    // The state before the batch is the text as it is again: there is nothing to undo.
    ClearUndoState();
  }
  CancelEdit();
  return Restored;
}

bool TIDEEditSynchronizer::CanUndoLastOperation() { return FUndoState && FUndoState->Valid(); }

void TIDEEditSynchronizer::CheckLineBreaks() { TToolsAPIUtils::CheckEditorLineBreaks(GetEditor()); }

void TIDEEditSynchronizer::ClearUndoState() { FUndoState.reset(); }

void TIDEEditSynchronizer::DoModifyingBuffer() {}

std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::GetEditor() { return FEditCount > 0 ? FEditor : LookupEditor(); }

std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::LookupEditor() { return ToolsAPIUtils().GetCurEditor(); }

bool TIDEEditSynchronizer::IsEditorDirty() { return false; }

void TIDEEditSynchronizer::ModifyingBuffer() {
  if (FNotifyBufferModifying && FEditCount > 0) {
    // Cleared before the write takes place, so a write that fails halfway still counts as one and
    // RollBackEdit restores the text.
    FNotifyBufferModifying = false;
    DoModifyingBuffer();
  }
}

// Common entry of the writing methods. The editor and view checks come before ModifyingBuffer, so
// a write that is refused here sends no notice and does not count as a write.
std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::StartWrite(bool WithView, std::shared_ptr<IOTAEditView>* View) {
  KYX_ASSERT(FEditCount > 0, "Edit buffer written outside an edit batch");
  auto Editor = GetEditor();
  if (!Editor) Abort();
  if (WithView) {
    auto Top = Editor->TopView();
    if (!Top) Abort();
    if (View != nullptr) *View = std::move(Top);
  }
  ModifyingBuffer();
  return Editor;
}

void TIDEEditSynchronizer::DeleteLines(int StartPos, int Count) {
  std::shared_ptr<IOTAEditView> View;
  const auto Editor = StartWrite(true, &View);
  const std::int32_t Start = View->CharPosToPos({0, StartPos + 1});
  std::int32_t End = View->CharPosToPos({0, StartPos + Count + 1});
  // A range through the last line of a buffer without a final break ends at the buffer's end.
  if (End < 0) End = EndOfBuffer;
  if (Start >= 0) {
    const auto Writer = Editor->CreateUndoableWriter();
    // The writer runs forward through the old text: CopyTo keeps the text up to a position,
    // DeleteTo drops it, and the last CopyTo keeps the rest.
    Writer->CopyTo(Start);
    Writer->DeleteTo(End);
    Writer->CopyTo(EndOfBuffer);
  }
  DeleteMirrorLines(StartPos, Count);
}

void TIDEEditSynchronizer::DeleteMirrorLines(int StartPos, int Count) {
  for (int I = 0; I < Count; ++I) {
    const int Lines = FEditBuffer->Count();
    if (StartPos < Lines) {
      // The index stays the same because the following lines move up. With 5 lines, StartPos 3 and
      // Count 3, two rounds delete, and the third finds 3 lines left and shows the message.
      FEditBuffer->Delete(StartPos);
    } else if (StartPos == Lines) {
      const QString Last = Lines == 0 ? QStringLiteral("<zero lines in buffer>")
                                      : QStringLiteral("<last line in buffer>\r") + FEditBuffer->Get(Lines - 1);
      TInfoDialogMessage::Execute(this, QStringLiteral("Deleting beyond last line in edit buffer\r") + Last);
    } else {
      break;
    }
  }
}

void TIDEEditSynchronizer::InsertFragment(int InsPos, const TStrings& Fragment) {
  std::shared_ptr<IOTAEditView> View;
  const auto Editor = StartWrite(true, &View);
  const int Count = Fragment.Count();
  for (int I = 0; I < Count; ++I) CheckLineText(Fragment.Get(I));
  const QString LineBreak = BufferLineBreak(Editor);
  std::int32_t Pos = View->CharPosToPos({0, InsPos + 1});
  int Appended = 0;
  // A negative position means the line does not exist yet, as when inserting at index 1 into a
  // one-line buffer without a final break. Each round appends one break and asks again; the third
  // append raises instead of retrying. The writer's block ends before the position is read anew.
  while (Pos == -1 && InsPos > 0) {
    {
      const auto Writer = Editor->CreateUndoableWriter();
      Writer->CopyTo(EndOfBuffer);
      Writer->Insert(LineBreak.toLatin1().constData());
    }
    ++Appended;
    OutputDebugStrFmt(u"InsertFragment: Pos > EOF Appended CRLF (%d)", {Appended}, OTANotifierTrace);
    if (Appended >= 3) throw EKvToolsException(QStringLiteral("Unable to synchronize with IDE edit buffer"));
    Pos = View->CharPosToPos({0, InsPos + 1});
  }
  OutputDebugStrFmt(u"InsertFragment: BufPos = %d", {Pos}, 0);
  if (Pos < 0) throw EKvToolsException(QStringLiteral("Unable to synchronize with IDE edit buffer"));
  {
    const auto Writer = Editor->CreateUndoableWriter();
    Writer->CopyTo(Pos);
    Writer->Insert(TToolsAPIUtils::EncodeStringForEditor(FragmentText(Fragment, LineBreak)).constData());
    Writer->CopyTo(EndOfBuffer);
  }
  InsertMirrorLines(InsPos, Fragment);
}

void TIDEEditSynchronizer::InsertMirrorLines(int InsPos, const TStrings& Fragment) {
  // The lines the buffer got past its end are empty lines of the mirror too.
  while (FEditBuffer->Count() < InsPos) FEditBuffer->Add(QString());
  // Inserting backwards at one fixed index keeps the order: for A and B at index 4, B goes in
  // first and A then pushes it to 5.
  for (int I = Fragment.Count() - 1; I >= 0; --I) FEditBuffer->Insert(InsPos, Fragment.Get(I));
}

QString TIDEEditSynchronizer::FragmentText(const TStrings& Fragment, const QString& LineBreak) {
  QString Text;
  // The last line gets a break too, so the buffer line that follows the insertion still starts on
  // its own line.
  for (int I = 0; I < Fragment.Count(); ++I) Text += Fragment.Get(I) + LineBreak;
  return Text;
}

QString TIDEEditSynchronizer::BufferLineBreak(const std::shared_ptr<IOTAEditBuffer>& Editor) {
  const auto Reader = Editor ? Editor->CreateReader() : nullptr;
  if (!Reader) return QStringLiteral("\r\n");
  constexpr std::int32_t Chunk = 16384;
  char Bytes[Chunk];
  char Before = 0;
  for (std::int32_t Pos = 0;; Pos += Chunk) {
    const std::int32_t Read = Reader->GetText(Pos, Bytes, Chunk);
    for (std::int32_t I = 0; I < Read; ++I) {
      if (Bytes[I] == '\n') return (I > 0 ? Bytes[I - 1] : Before) == '\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    // A short read is the end of the buffer. Without any LF the answer is CR LF.
    if (Read < Chunk) return QStringLiteral("\r\n");
    Before = Bytes[Chunk - 1];
  }
}

// Deletes and inserts through a single writer, so the replacement is one undo step. An empty range
// becomes a plain insertion and an empty fragment a plain deletion.
void TIDEEditSynchronizer::ReplaceLines(int StartPos, int Count, const TStrings& Fragment) {
  if (Count <= 0) {
    if (Fragment.Count() > 0) InsertFragment(StartPos, Fragment);
    return;
  }
  if (Fragment.Count() == 0) {
    DeleteLines(StartPos, Count);
    return;
  }
  for (int I = 0; I < Fragment.Count(); ++I) CheckLineText(Fragment.Get(I));
  std::shared_ptr<IOTAEditView> View;
  const auto Editor = StartWrite(true, &View);
  const std::int32_t Start = View->CharPosToPos({0, StartPos + 1});
  if (Start < 0) {
    // Nothing to delete in the buffer: the insertion past its end appends the breaks it needs.
    DeleteLines(StartPos, Count);
    InsertFragment(StartPos, Fragment);
    return;
  }
  std::int32_t End = View->CharPosToPos({0, StartPos + Count + 1});
  // A range through the last line of a buffer without a final break ends at the buffer's end.
  if (End < 0) End = EndOfBuffer;
  const QString LineBreak = BufferLineBreak(Editor);
  {
    const auto Writer = Editor->CreateUndoableWriter();
    Writer->CopyTo(Start);
    Writer->DeleteTo(End);
    Writer->Insert(TToolsAPIUtils::EncodeStringForEditor(FragmentText(Fragment, LineBreak)).constData());
    Writer->CopyTo(EndOfBuffer);
  }
  DeleteMirrorLines(StartPos, Count);
  InsertMirrorLines(StartPos, Fragment);
}

void TIDEEditSynchronizer::InsertText(int Line, int Column, const QString& Text) {
  if (Text.isEmpty()) return;
  CheckLineText(Text);
  std::shared_ptr<IOTAEditView> View;
  const auto Editor = StartWrite(true, &View);
  // Line and Column count from 0 and are only the default target; a valid selection that is not a
  // column block replaces them and is overwritten.
  TOTACharPos At{Column, Line + 1};
  std::int32_t Size = 0;
  const auto Block = View->Block();
  // A column block is no run of text to replace: it counts as no selection.
  if (Block && Block->IsValid() && Block->Style() != btColumn) {
    const TOTAEditPos Start{Block->Style() == btLine ? 1 : Block->StartingColumn(), Block->StartingRow()};
    // Edit columns count from 1 and character indexes from 0, so when the conversion fails, column
    // 5 becomes index 4 on the same row.
    if (!View->ConvertEditToChar(Start, At)) At = TOTACharPos{Start.Col - 1, Start.Line};
    Size = Block->Size();
  }
  // Read before the write, which may move the cursor; afterwards it is placed Text.size() columns
  // further, from column 5 to 8 for three characters.
  const TOTAEditPos Cursor = View->CursorPos();
  const std::int32_t Pos = View->CharPosToPos(At);
  if (Pos < 0) throw EKvToolsException(QStringLiteral("Unable to synchronize with IDE edit buffer"));
  {
    const auto Writer = Editor->CreateUndoableWriter();
    Writer->CopyTo(Pos);
    if (Size > 0) Writer->DeleteTo(Pos + Size);
    Writer->Insert(TToolsAPIUtils::EncodeStringForEditor(Text).constData());
    Writer->CopyTo(EndOfBuffer);
  }
  View->SetCursorPos({Cursor.Col + static_cast<std::int32_t>(Text.size()), Cursor.Line});
}

void TIDEEditSynchronizer::ReplaceCode(const QString& Text) {
  const auto Editor = StartWrite(false);
  // The text takes the buffer's line break, and ends with one exactly when the buffer did:
  // replacing the whole text neither adds a final line break nor drops the file's own.
  const QString LineBreak = BufferLineBreak(Editor);
  // Must be read before the buffer is overwritten. In an LF buffer that ends with a break, "x", CR
  // LF, "y", CR LF becomes "x", LF, "y", LF; if the buffer had no final break, the last LF is left
  // off. Empty text stays empty.
  const bool EndsWithBreak = TToolsAPIUtils::EditorBufAsString(Editor).endsWith(u'\n');
  QString Written = Text;
  if (LineBreak == QStringLiteral("\n")) Written.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (Written.endsWith(LineBreak)) Written.chop(LineBreak.size());
  if (EndsWithBreak && !Written.isEmpty()) Written += LineBreak;
  {
    const auto Writer = Editor->CreateUndoableWriter();
    if (Writer) {
      Writer->DeleteTo(EndOfBuffer);
      Writer->Insert(TToolsAPIUtils::EncodeStringForEditor(Written).constData());
    }
  }
  FEditBuffer->SetText(Text);
}

void TIDEEditSynchronizer::UndoLastOperation() {
  if (FEditCount > 0 || !FUndoState) Abort();
  // Works on the editor that is active now, and Undo checks that it shows the right file. If Undo
  // aborts, the next line is not reached and the state remains for another try.
  FUndoState->Undo(LookupEditor());
  ClearUndoState();
}

}  // namespace kyx
