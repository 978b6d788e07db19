// The editing engine's editor and designer interfaces over the IDE: an editor interface on the
// IDE's current edit view (or one fixed view), and a designer interface on the form designer of
// a module's form editor. Also the edit synchroniser, the only writer of IDE source text, with
// the undo state of its last batch.
//
// Positions handed in and out are 0-based lines and columns. A character column is the index of
// a character in its line; a virtual column counts a line's leading tabs expanded. The IDE's edit
// positions are 1-based lines and screen columns; its character positions 1-based lines and
// 0-based character indexes.
#pragma once

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Platform/ToolsAPI/FormDesigner.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <map>
#include <memory>

namespace kyx {

// The editor interface on the view found at the moment of each call (here the IDE's current
// view). Without a view every operation does nothing or answers False or empty.
class TIDEEditorInterface : public TEditorInterface {
public:
  TIDEEditorInterface();
  ~TIDEEditorInterface() override;

  void CloseCurModule() override;
  void CopySelection() override;
  void CutSelection() override;
  void DropBookmark(int LineNr, int Column, int BookMarkID) override;
  void FocusEditor() override;
  QString GetCode() override;
  QString GetCodeLines(int StartLine, int EndLine) override;
  bool GetCursorPos(int& LineNr, int& Column) override;
  bool GetCursorScreenPos(TPoint& P) override;
  bool GetEditorOptions(TSourceLanguageKind Language, TEditorInterfaceOptions& Options) override;
  bool GetRawCursorPos(int& LineNr, int& Column) override;
  bool GetSelRect(TRect& R) override;
  QString GetSelText() override;
  bool GetVirtualCursorPos(int& LineNr, int& Column) override;
  bool GetVirtualSelRect(TRect& R) override;
  bool IsCursorBeyondEOL() override;
  bool IsEditorFocused() override;
  void MakeCursorVisible() override;
  QString ModuleName() override;
  bool OpenModule(const QString& FileName) override;
  void PasteSelection() override;
  void ScrollLine(int Delta) override;
  void SelectLines(int StartLn, int EndLn) override;
  void SelectLinesEx(int StartLn, int EndLn, int TopLine) override;
  void SetCursorPos(int Line, int Col) override;
  void SetScrollPos(int TopLine, int FocusLine, int SelPos) override;
  bool SetSelRect(const TRect& R) override;
  void SetVirtualCursorPos(int LineNr, int Column) override;
  void SetVirtualScrollPos(int TopLine, int FocusLine, int Column) override;
  bool SetVirtualSelRect(const TRect& R) override;
  void ShowEditor() override;

  // Whether a cursor move opens the folded blocks of the module first / the region around the
  // cursor after it. Here: False.
  virtual bool AutoUnElideCursor();
  virtual bool AutoUnElideModule();
  // The view worked on; here the IDE's current view.
  virtual std::shared_ptr<ota::IOTAEditView> GetView();

protected:
  // The edit position of character position (Line, Col): negatives count as 0; the IDE converts
  // (Line + 1, Col + 1) and the column is taken one back, which lands inside character Col.
  static ota::TOTAEditPos CharPosToEditPos(const std::shared_ptr<ota::IOTAEditView>& View, int Line, int Col);

private:
  void UnElideModule(const std::shared_ptr<ota::IOTAEditView>& View);
  void UnElideCursor(const std::shared_ptr<ota::IOTAEditView>& View);
  // Cursor to EditPos after the module's un-eliding, then the cursor's region un-elided.
  void MoveCursor(const std::shared_ptr<ota::IOTAEditView>& View, const ota::TOTAEditPos& EditPos, bool ClearBlock);
  // The top row that shows the cursor on its line: at least TopLine + 1 (TopLine counted from 0,
  // at least 0), and far enough down that the cursor stands above the last row.
  void ScrollToTop(const std::shared_ptr<ota::IOTAEditView>& View, int TopLine, int FocusLine);
  bool SelectBlock(const std::shared_ptr<ota::IOTAEditView>& View, const ota::TOTAEditPos& Start,
                   const ota::TOTAEditPos& End, bool UsePosition);

  bool FMsgShown = false;
};

// The editor interface on one view, kept from construction until destroyed.
class TIDEViewInterface : public TIDEEditorInterface {
public:
  explicit TIDEViewInterface(std::shared_ptr<ota::IOTAEditView> AView);
  ~TIDEViewInterface() override;
  std::shared_ptr<ota::IOTAEditView> GetView() override;

private:
  std::shared_ptr<ota::IOTAEditView> FView;
};

// The designer interface on the form designer of a form editor (here: none; a subclass names
// the form editor). The components handed out are records made from the designer's model and
// owned by this object; a record stays valid while this object lives.
class TIDEDesignerInterface : public TDesignerInterface {
public:
  TIDEDesignerInterface();
  ~TIDEDesignerInterface() override;

  TDesignerComponent* GetRootComponent() override;
  void AquireDesigner() override;
  TDesignerCapabilities Capabilities() override;
  TKvComponentType DesignerClassType(const QString& Name) override;
  void GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames) override;
  TKvComponentType GetComponentType(TCodeItem* X) override;
  QString GetDesignerConstructor() override;
  QString GetDesignerDestructor() override;
  bool GetEventHandlerInfo(const QString& BaseClass, const QString& Handler, TEventInfoList& List) override;
  void GetSelectedComponents(TList& List) override;
  bool IsEventHandler(TCodeItem* X) override;
  bool IsResourceModule() override;
  void ReleaseDesigner() override;
  bool RenameClass(const QString& OldName, const QString& NewName) override;
  bool RenameComponent(const QString& BaseClass, const QString& OldName, const QString& NewName) override;
  bool RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName) override;
  QString ResourceClassName() override;
  bool DeleteComponent(const QString& BaseClass, const QString& Name) override;
  bool IsDesignerActive() override;
  bool IsVCLComponentBased() override;
  void SelectComponent(const QString& BaseClass, const QString& Name) override;
  void SelectRoot(const QString& Name) override;
  // Raises EKvToolsException "This function is only available for forms" for a root that is
  // not a form.
  void ShowNonVisualComponents(bool IsVisible) override;
  // The form tree from the designer's components and their facts.
  QStringList GetOwnedComponents(const QString& Owner) override;
  QString GetComponentClassName(const QString& Name) override;
  QString GetComponentText(const QString& Name) override;
  bool IsWindowedControl(const QString& Name) override;
  QStringList GetChildControls(const QString& Name) override;
  bool IsActionList(const QString& Name) override;
  QList<TDesignerAction> GetActionListActions(const QString& ActionList) override;
  bool GetControlAction(const QString& Control, TDesignerAction& Action) override;
  bool SetComponentText(const QString& Name, const QString& Text) override;
  bool SetActionShortCut(const QString& Action, uint16_t ShortCut) override;

  // The held designer, else LookupDesigner.
  virtual std::shared_ptr<ota::IOTADesigner> GetFormDesigner();
  // The form editor of the module worked on. Here: null.
  virtual std::shared_ptr<ota::IOTAFormEditor> GetFormEditor();
  // The form designer of GetFormEditor; null without one.
  virtual std::shared_ptr<ota::IOTADesigner> LookupDesigner();

private:
  // The record of a component of the model, made or brought up to date.
  TDesignerComponent* Record(const ota::TOTAComponentInfo& Info);
  // Root's handler of event EventName: the root's method wired to it, else empty.
  QString RootHandler(const QString& EventName);
  // True when the designer's root has the class name ClassName (case-insensitive).
  static bool IsRootClass(const std::shared_ptr<ota::IOTADesigner>& Designer, const QString& ClassName);

  std::shared_ptr<ota::IOTADesigner> FDesigner;
  std::map<QString, std::unique_ptr<TDesignerComponent>> FRecords;
};

// --- edit synchroniser ---------------------------------------------------------------------

class TOTAModuleNotifier;

// The text of a buffer before the last edit batch, with the view's top position, selection and
// cursor, kept while nothing else changes the module: a modification after the batch (once
// events are captured), a rename or the module's destruction makes it invalid.
class TEditorUndoState : public TObject {
public:
  // Keeps Buffer; captures the view state of Editor's top view and, when that made the state
  // valid, registers a module notifier with Editor's module.
  TEditorUndoState(const QString& Buffer, const std::shared_ptr<ota::IOTAEditBuffer>& Editor);
  // Unregisters the notifier.
  ~TEditorUndoState() override;

  bool Valid() const { return !FModuleName.isEmpty(); }
  QString ModuleName() const { return FModuleName; }
  bool CapturingEvents() const { return FCapturingEvents; }
  void SetCapturingEvents(bool Value) { FCapturingEvents = Value; }
  // The registered notifier; null when none.
  TOTAModuleNotifier* ModuleNotifier() const { return FModuleNotifier; }

  void Invalidate();
  // Writes the kept text back into Editor as one undoable step and restores the view; nothing
  // for a null editor or another file.
  void Undo(const std::shared_ptr<ota::IOTAEditBuffer>& Editor);

private:
  void HookNotifier(const std::shared_ptr<ota::IOTAEditBuffer>& Editor);
  void UnhookNotifier();
  void ModuleChanged();
  void ModuleDestroyed();

  QString FBuffer;
  QString FModuleName;
  ota::TOTAEditPos FTopPos;
  int FLineNumber = 0;
  int FColumn = 0;
  bool FHasSelection = false;
  TRect FSelection{};
  bool FCapturingEvents = false;
  TOTAModuleNotifier* FModuleNotifier = nullptr;
};

// The only writer of source text in the IDE: nestable edit batches over a line mirror of one
// edit buffer (here the IDE's current one); every write goes into the buffer at once as one
// undoable step. Keeps the undo state of the last batch when UndoEnabled.
class TIDEEditSynchronizer : public TEditSynchronizer {
public:
  TIDEEditSynchronizer();
  ~TIDEEditSynchronizer() override;

  TStrings* BeginEdit(bool AllowReadOnly, bool Generic) override;
  // Never raise: both run on clean-up paths.
  void CancelEdit() override;
  void EndEdit() override;
  // When the batch wrote to the buffer, writes the text it opened with back (one undoable
  // step, as UndoLastOperation does) and drops the undo state; then cancels the batch.
  bool RollBackEdit() override;
  bool CanUndoLastOperation() override;
  void CheckLineBreaks() override;
  void ClearUndoState() override;
  // A range that reaches the end of the buffer deletes to its end.
  void DeleteLines(int StartPos, int Count) override;
  TStrings* GetEditBuffer() override { return FEditBuffer.get(); }
  bool GetEditing() override { return FEditCount > 0; }
  // Past the end, the buffer gets line breaks (three at most) and the mirror empty lines.
  void InsertFragment(int InsPos, const TStrings& Fragment) override;
  // Writes only to the buffer. A stream or line block is replaced (the position ignored); a
  // column block counts as no selection.
  void InsertText(int Line, int Column, const QString& Text) override;
  // One undoable writer deletes the lines and inserts the fragment in their place, so the
  // replacement is one undo step of the buffer; Count 0 is InsertFragment, an empty fragment
  // DeleteLines. A StartPos past the buffer's last line takes those two steps.
  void ReplaceLines(int StartPos, int Count, const TStrings& Fragment) override;
  void ReplaceCode(const QString& Text) override;
  void UndoLastOperation() override;

  // Called once per batch, just before its first write. Base: nothing.
  virtual void DoModifyingBuffer();
  // The buffer of the open batch, else LookupEditor.
  virtual std::shared_ptr<ota::IOTAEditBuffer> GetEditor();
  // Base: the IDE's current edit buffer.
  virtual std::shared_ptr<ota::IOTAEditBuffer> LookupEditor();
  // True refuses a batch: the parsed module is out of date. Base: False.
  virtual bool IsEditorDirty();

  bool UndoEnabled() const { return FUndoEnabled; }
  void SetUndoEnabled(bool Value) { FUndoEnabled = Value; }
  TEditorUndoState* UndoState() const { return FUndoState.get(); }
  int EditCount() const { return FEditCount; }

private:
  // The common start of a write: the open batch, its buffer and (WithView) the top view; a
  // missing buffer or view ends silently.
  std::shared_ptr<ota::IOTAEditBuffer> StartWrite(bool WithView, std::shared_ptr<ota::IOTAEditView>* View = nullptr);
  void ModifyingBuffer();
  // Ends the batch: mirror cleared, buffer released, undo state capturing.
  void CloseBatch();
  // The mirror's side of DeleteLines and InsertFragment.
  void DeleteMirrorLines(int StartPos, int Count);
  void InsertMirrorLines(int InsPos, const TStrings& Fragment);
  // The buffer text of Fragment's lines, each ending with LineBreak.
  static QString FragmentText(const TStrings& Fragment, const QString& LineBreak);
  // The line break the buffer's text uses: that of its first line, CR LF when it has none.
  // The lines written take it, so that a file with LF breaks keeps them.
  static QString BufferLineBreak(const std::shared_ptr<ota::IOTAEditBuffer>& Editor);

  std::unique_ptr<TStringList> FEditBuffer;
  int FEditCount = 0;
  std::shared_ptr<ota::IOTAEditBuffer> FEditor;
  bool FNotifyBufferModifying = false;
  bool FUndoEnabled = false;
  std::unique_ptr<TEditorUndoState> FUndoState;
  // The buffer's text when the outermost batch opened, for RollBackEdit.
  QString FBatchText;
};

}  // namespace kyx
