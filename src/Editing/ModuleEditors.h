// The language-neutral module editor: the one object through which every member operation,
// refactoring and text command changes the text of one parsed module.
//
// An operation opens a batch (BeginEdit, paired with EndEdit through TModuleEditBatch), reads
// lines from the batch's edit buffer and writes whole-line fragments back through the edit
// synchroniser. Every line inserted or deleted is dispatched at once to the parsed code model,
// to the line tracks operations hold and to the edit result, so that later steps of the same
// operation find items at their shifted lines without a re-parse.
//
// Also here: the editing options of a language kind (TModuleEditorOptions) and the rename
// options, the capability interfaces with their null objects, the tool and wizard facade with
// the wizard registry, the prolog stores, and the data objects handed to dialogs.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/ModuleEditors.Items.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TClassItem;
class TCodeItem;
class TDesignerInterface;
class TEditorInterface;
class TEditSynchronizer;
class TMethodItem;
class TModuleEditor;
class TModuleEditorWizardClassRef;
class TModuleItem;
class TPreferences;
class TProcItem;
class TRegistry;
class TSourceLanguage;
struct TCodeBlockInfo;

// --- enumerations of the options and operations ------------------------------------------------

enum TAccessMethodDelMode : uint8_t { dmAsk, dmLeave, dmDelete };
enum TMemberInsertionMode : uint8_t { mimSorted, mimAppend, mimAfterCurrent, mimBeforeCurrent };
enum TInterfaceWizardDialogStyle : uint8_t { idsShowAlways, idsShowNonTrivials, idsShowNever };
enum TExtractMethodMode : uint8_t { exmLeave, exmComment, exmTODOComment, exmRemove };
enum TDefaultRenameScope : uint8_t { rsMethod, rsClass, rsModule };
enum TPropertyCompletionMode : uint8_t { pcmConfirmation, pcmEnabled, pcmDisabled };
enum TParamRenameMode : uint8_t { prmAsk, prmDisabled, prmEnabled };
enum TPascalMemberRenameScope : uint8_t { mrsNone, mrsClass, mrsModule };
enum TFeatureConfirmationMode : uint8_t { afmConfirm, afmEnabled, afmDisabled };

const TEnumInfo& AccessMethodDelModeTypeInfo();
const TEnumInfo& MemberInsertionModeTypeInfo();
const TEnumInfo& InterfaceWizardDialogStyleTypeInfo();
const TEnumInfo& ExtractMethodModeTypeInfo();
const TEnumInfo& DefaultRenameScopeTypeInfo();
const TEnumInfo& PropertyCompletionModeTypeInfo();
const TEnumInfo& ParamRenameModeTypeInfo();
const TEnumInfo& PascalMemberRenameScopeTypeInfo();
const TEnumInfo& FeatureConfirmationModeTypeInfo();

// The rearrange and sort operations raise it when there is nothing to rearrange, so that
// callers can tell it from other refusals.
KYX_EXCEPTION_CLASS(ENothingToArrange, EKvToolsException)
// The member paste raises it ("No members found to insert") when the buffer holds nothing the
// target takes, before anything is written.
KYX_EXCEPTION_CLASS(ENoMembersToInsert, EKvToolsException)

// --- options -----------------------------------------------------------------------------------

// Rename options shared by the rename operations.
class TRedivedErivivoOptions : public TPersistent, public IPublished {
public:
  TRedivedErivivoOptions() = default;
  const char* ClassName() const override { return "TRedivedErivivoOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Renames also change the item's documentation prolog.
  bool IncludeProlog() const { return FIncludeProlog; }
  void SetIncludeProlog(bool Value) { FIncludeProlog = Value; }
  // Whether parameter renames are confirmed; a subclass may redirect the accessors.
  virtual TParamRenameMode GetParamRenameMode() const { return FParamRenameMode; }
  virtual void SetParamRenameMode(TParamRenameMode Value) { FParamRenameMode = Value; }
  TParamRenameMode ParamRenameMode() const { return GetParamRenameMode(); }
  // Renames also replace the name in comments and strings.
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  bool RenameDefaultNames() const { return FRenameDefaultNames; }
  void SetRenameDefaultNames(bool Value) { FRenameDefaultNames = Value; }

private:
  bool FIncludeProlog = true;
  TParamRenameMode FParamRenameMode = prmAsk;
  bool FPlainText = true;
  bool FRenameDefaultNames = true;
};

class TModuleEditorOptions;

// A class reference to TModuleEditorOptions or a descendant: its language kind and its virtual
// constructor.
class TModuleEditorOptionsClassRef {
public:
  virtual ~TModuleEditorOptionsClassRef() = default;
  virtual TSourceLanguageKind LanguageKind() const = 0;
  virtual std::unique_ptr<TModuleEditorOptions> Create() const = 0;
  virtual QString ClassName() const = 0;
};
using TModuleEditorOptionsClass = const TModuleEditorOptionsClassRef*;

template <typename T>
class TModuleEditorOptionsClassImpl final : public TModuleEditorOptionsClassRef {
public:
  TSourceLanguageKind LanguageKind() const override { return T::LanguageKind(); }
  std::unique_ptr<TModuleEditorOptions> Create() const override { return std::make_unique<T>(); }
  QString ClassName() const override { return PlainClassName(typeid(T)); }
};

// The class reference of T (T has a static LanguageKind()); the same object for every call.
template <typename T>
TModuleEditorOptionsClass ModuleEditorOptionsClassOf() {
  static const TModuleEditorOptionsClassImpl<T> classRef;
  return &classRef;
}

// The editing options of one language kind; one shared instance per kind (Instance).
class TModuleEditorOptions : public TPersistent, public IPublished {
public:
  TModuleEditorOptions();
  // Takes itself out of the instance table when it is the instance of its kind.
  ~TModuleEditorOptions() override;
  const char* ClassName() const override { return "TModuleEditorOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // The language the class serves; lanUndefined here.
  static TSourceLanguageKind LanguageKind() { return lanUndefined; }
  // The rename options; none here (the class member editor's options return theirs).
  virtual TRedivedErivivoOptions* GetRedivedErivivoOptions() { return nullptr; }
  TRedivedErivivoOptions* RedivedErivivoOptions() { return GetRedivedErivivoOptions(); }

  // The options object of language kind L, made on first use from the class registered for
  // L. Without a registered class an assertion fails (it is logged) and a plain
  // TModuleEditorOptions is made instead. The same object is returned afterwards.
  static TModuleEditorOptions* Instance(TSourceLanguageKind L);

  // "// TODO -cKv: <!Location!> default body inserted".
  static QString DefaultTODOText();

  // The editor can take its options from the IDE: CanAutoIDESync becomes True, then
  // AutoIDESync True.
  void ThisIDECanSyncOptions();

  // --- published properties, in declaration order ---
  TAccessMethodDelMode AccessMethodDelMode() const { return FAccessMethodDelMode; }
  void SetAccessMethodDelMode(TAccessMethodDelMode Value) { FAccessMethodDelMode = Value; }
  TVisibility AddMethodVisibility() const { return FAddMethodVisibility; }
  void SetAddMethodVisibility(TVisibility Value) { FAddMethodVisibility = Value; }
  TVisibility AddPropertyVisibility() const { return FAddPropertyVisibility; }
  void SetAddPropertyVisibility(TVisibility Value) { FAddPropertyVisibility = Value; }
  bool AddToDoItem() const { return FAddToDoItem; }
  void SetAddToDoItem(bool Value) { FAddToDoItem = Value; }
  bool AutoCompleteUsedUnits() const { return FAutoCompleteUsedUnits; }
  void SetAutoCompleteUsedUnits(bool Value) { FAutoCompleteUsedUnits = Value; }
  // Becomes True only while CanAutoIDESync is True; stored only then.
  bool AutoIDESync() const { return FAutoIDESync; }
  void SetAutoIDESync(bool Value);
  // Clamped to 1..12; also the tab width.
  int BlockIndention() const { return FBlockIndention; }
  void SetBlockIndention(int Value);
  // Never stored; writes through the property are ignored (ThisIDECanSyncOptions sets it).
  bool CanAutoIDESync() const { return FCanAutoIDESync; }
  void SetCanAutoIDESync(bool) {}
  const QString& CommentEntityText() const { return FCommentEntityText; }
  void SetCommentEntityText(const QString& Value) { FCommentEntityText = Value; }
  const QString& CommentText() const { return FCommentText; }
  void SetCommentText(const QString& Value) { FCommentText = Value; }
  TDefaultRenameScope DefaultRenameScope() const { return FDefaultRenameScope; }
  void SetDefaultRenameScope(TDefaultRenameScope Value) { FDefaultRenameScope = Value; }
  bool DeleteAccessMembers() const { return FDeleteAccessMembers; }
  void SetDeleteAccessMembers(bool Value) { FDeleteAccessMembers = Value; }
  // Never stored.
  bool ExplicitlyImplementInterfaces() const { return FExplicitlyImplementInterfaces; }
  void SetExplicitlyImplementInterfaces(bool Value) { FExplicitlyImplementInterfaces = Value; }
  TExtractMethodMode ExtractMethodMode() const { return FExtractMethodMode; }
  void SetExtractMethodMode(TExtractMethodMode Value) { FExtractMethodMode = Value; }
  TVisibility ImplementInterfaceVisibility() const { return FImplementInterfaceVisibility; }
  void SetImplementInterfaceVisibility(TVisibility Value) { FImplementInterfaceVisibility = Value; }
  bool InsertMembersSorted() const { return FInsertMembersSorted; }
  void SetInsertMembersSorted(bool Value) { FInsertMembersSorted = Value; }
  TInterfaceWizardDialogStyle InterfaceWizardStyle() const { return FInterfaceWizardStyle; }
  void SetInterfaceWizardStyle(TInterfaceWizardDialogStyle Value) { FInterfaceWizardStyle = Value; }
  TPropertyCompletionMode PropertyCompletionMode() const { return FPropertyCompletionMode; }
  void SetPropertyCompletionMode(TPropertyCompletionMode Value) { FPropertyCompletionMode = Value; }
  bool ReplaceAllExpressions() const { return FReplaceAllExpressions; }
  void SetReplaceAllExpressions(bool Value) { FReplaceAllExpressions = Value; }
  bool SelectLanguageToken() const { return FSelectLanguageToken; }
  void SetSelectLanguageToken(bool Value) { FSelectLanguageToken = Value; }
  const QString& ToDoText() const { return FToDoText; }
  void SetToDoText(const QString& Value) { FToDoText = Value; }
  bool UseTabs() const { return FUseTabs; }
  void SetUseTabs(bool Value) { FUseTabs = Value; }
  bool WarnClearEventHandler() const { return FWarnClearEventHandler; }
  void SetWarnClearEventHandler(bool Value) { FWarnClearEventHandler = Value; }
  // Clamped to 0..20.
  int WrapIndention() const { return FWrapIndention; }
  void SetWrapIndention(int Value);
  // Clamped to 40..1024.
  int WrapMargin() const { return FWrapMargin; }
  void SetWrapMargin(int Value);
  bool WrapSyntaxSensitive() const { return FWrapSyntaxSensitive; }
  void SetWrapSyntaxSensitive(bool Value) { FWrapSyntaxSensitive = Value; }

  // --- public, not published ---
  // mimSorted when InsertMembersSorted, else mimAppend.
  TMemberInsertionMode MemberInsertionMode() const { return FInsertMembersSorted ? mimSorted : mimAppend; }
  int TabWidth() const { return FBlockIndention; }

private:
  bool IsAutoIDESyncStored() const { return FCanAutoIDESync; }
  bool IsNeverStored() const { return false; }

  TAccessMethodDelMode FAccessMethodDelMode = dmAsk;
  TVisibility FAddMethodVisibility = scPublic;
  TVisibility FAddPropertyVisibility = scPublic;
  bool FAddToDoItem = true;
  bool FAutoCompleteUsedUnits = true;
  bool FAutoIDESync = false;
  int FBlockIndention = 2;
  bool FCanAutoIDESync = false;
  QString FCommentEntityText;
  QString FCommentText;
  TDefaultRenameScope FDefaultRenameScope = rsMethod;
  bool FDeleteAccessMembers = true;
  bool FExplicitlyImplementInterfaces = false;
  TExtractMethodMode FExtractMethodMode = exmTODOComment;
  TVisibility FImplementInterfaceVisibility = scStrictPrivate;
  bool FInsertMembersSorted = true;
  TInterfaceWizardDialogStyle FInterfaceWizardStyle = idsShowAlways;
  TPropertyCompletionMode FPropertyCompletionMode = pcmConfirmation;
  bool FReplaceAllExpressions = false;
  bool FSelectLanguageToken = false;
  QString FToDoText;
  bool FUseTabs = false;
  bool FWarnClearEventHandler = true;
  int FWrapIndention = 4;
  int FWrapMargin = 80;
  bool FWrapSyntaxSensitive = true;
  // The instance-table slot this object fills; -1 when it is none.
  int FInstanceSlot = -1;
};

// The options class for AClass's language kind becomes AClass (a later registration replaces
// an earlier one). Unregistering clears the class of its kind.
void RegisterModuleEditorOptions(TModuleEditorOptionsClass AClass);
void UnregisterModuleEditorOptions(TModuleEditorOptionsClass AClass);
// Frees every options instance; the next Instance makes them afresh with their defaults.
void FreeModuleEditorOptions();

// --- capability interfaces -----------------------------------------------------------------

class TParamWizardData;

// What every module editor answers; a null object answers IsNull True.
class IModuleEditor {
public:
  virtual bool IsNull() const = 0;

protected:
  ~IModuleEditor() = default;
};

// Class operations.
class IClassModuleEditor : public virtual IModuleEditor {
public:
  virtual void AddClass(TCodeItem* Parent, TClassKind Kind, const QString& ClassName, TStrings* Strings) = 0;
  virtual void AddClassAtCurLine(TClassKind Kind) = 0;
  virtual void AddDelegate(TCodeItem* Parent) = 0;
  virtual void AddDelegateAtCurLine() = 0;
  virtual void AddDelegateFromProc(TCodeItem* Parent, TProcItem* M) = 0;
  virtual void AddDelegateFromProcAtCurLine() = 0;
  virtual void AddDescendantAtCurLine() = 0;
  virtual void AddIndexer(TClassItem* C) = 0;
  virtual void AddIndexerAtCurLine() = 0;
  virtual void AddInterfaceSupport(TClassItem* TargetClass, TClassItem* const AInterface) = 0;
  virtual void ChangeClassAncestor(TClassItem* C, const QString& OldAncestor, const QString& NewAncestor) = 0;

protected:
  ~IClassModuleEditor() = default;
};

// Refactorings.
class IRefactoringModuleEditor : public virtual IModuleEditor {
public:
  virtual void AddFactoryMethod(TClassItem* C) = 0;
  virtual void AddLocalVar() = 0;
  virtual void ConvertMember(TClassItem* BaseClass, TCodeItem* Source, TCodeItemKind TargetKind) = 0;
  virtual void ConvertMemberAtCurLine(TCodeItemKind TargetKind) = 0;
  virtual void ConvertMembers(TClassItem* BaseClass, TList* SourceMembers, TCodeItemKind TargetKind) = 0;
  virtual void ExtractMethod() = 0;
  virtual void ExtractProperty() = 0;
  virtual void InsertComponentName() = 0;
  virtual void IntroduceParamObject(TCodeItem* Member) = 0;
  virtual void RenameParam(TCodeItem* Member) = 0;
  virtual void RenameParamAtCurLine() = 0;
  virtual void ReplaceMethodWithMethodObject(TMethodItem* M) = 0;

protected:
  ~IRefactoringModuleEditor() = default;
};

// The changes of the entity insight bar; Selection is a list of code items.
class IEntityInsightEditor : public virtual IModuleEditor {
public:
  virtual void AddImplementationSnippet(TList* Selection, const QString& SnippetName) = 0;
  virtual void ChangeCallConvention(TList* Selection, TCallConvention CallConvention) = 0;
  virtual void ChangeFieldKind(TList* Selection, TFieldKind FieldKind) = 0;
  virtual void ChangeHintDirectives(TList* Selection, THintDirectives HintDirectives) = 0;
  // The directives in Mask are set as in Directives.
  virtual void ChangeMethodDirectives(TList* Selection, const TMethodDirectives& Directives,
                                      const TMethodDirectives& Mask) = 0;
  virtual void ChangeParameters(TList* Selection, TParamWizardData* Data) = 0;
  virtual void ChangeTypeName(TList* Selection, const QString& TypeName) = 0;
  virtual void ChangeVisibility(TList* Selection, TVisibility Visibility) = 0;
  virtual void RenameItem(TCodeItem* Item, const QString& OldName, const QString& NewName) = 0;

protected:
  ~IEntityInsightEditor() = default;
};

// The null objects: IsNull True; their NotImplemented raises "This function is not
// implemented".
class TNullModuleEditor : public virtual IModuleEditor {
public:
  virtual ~TNullModuleEditor() = default;
  bool IsNull() const override { return true; }
  [[noreturn]] static void NotImplemented();
};

// Every operation raises through NotImplemented.
class TNullClassEditor final : public TNullModuleEditor, public IClassModuleEditor {
public:
  void AddClass(TCodeItem*, TClassKind, const QString&, TStrings*) override { NotImplemented(); }
  void AddClassAtCurLine(TClassKind) override { NotImplemented(); }
  void AddDelegate(TCodeItem*) override { NotImplemented(); }
  void AddDelegateAtCurLine() override { NotImplemented(); }
  void AddDelegateFromProc(TCodeItem*, TProcItem*) override { NotImplemented(); }
  void AddDelegateFromProcAtCurLine() override { NotImplemented(); }
  void AddDescendantAtCurLine() override { NotImplemented(); }
  void AddIndexer(TClassItem*) override { NotImplemented(); }
  void AddIndexerAtCurLine() override { NotImplemented(); }
  void AddInterfaceSupport(TClassItem*, TClassItem* const) override { NotImplemented(); }
  void ChangeClassAncestor(TClassItem*, const QString&, const QString&) override { NotImplemented(); }
};

// Every operation raises through NotImplemented.
class TNullRefactoringEditor final : public TNullModuleEditor, public IRefactoringModuleEditor {
public:
  void AddFactoryMethod(TClassItem*) override { NotImplemented(); }
  void AddLocalVar() override { NotImplemented(); }
  void ConvertMember(TClassItem*, TCodeItem*, TCodeItemKind) override { NotImplemented(); }
  void ConvertMemberAtCurLine(TCodeItemKind) override { NotImplemented(); }
  void ConvertMembers(TClassItem*, TList*, TCodeItemKind) override { NotImplemented(); }
  void ExtractMethod() override { NotImplemented(); }
  void ExtractProperty() override { NotImplemented(); }
  void InsertComponentName() override { NotImplemented(); }
  void IntroduceParamObject(TCodeItem*) override { NotImplemented(); }
  void RenameParam(TCodeItem*) override { NotImplemented(); }
  void RenameParamAtCurLine() override { NotImplemented(); }
  void ReplaceMethodWithMethodObject(TMethodItem*) override { NotImplemented(); }
};

// Every operation does nothing: the entity insight bar may fire its changes without effect.
class TNullEntityInsightEditor final : public TNullModuleEditor, public IEntityInsightEditor {
public:
  void AddImplementationSnippet(TList*, const QString&) override {}
  void ChangeCallConvention(TList*, TCallConvention) override {}
  void ChangeFieldKind(TList*, TFieldKind) override {}
  void ChangeHintDirectives(TList*, THintDirectives) override {}
  void ChangeMethodDirectives(TList*, const TMethodDirectives&, const TMethodDirectives&) override {}
  void ChangeParameters(TList*, TParamWizardData*) override {}
  void ChangeTypeName(TList*, const QString&) override {}
  void ChangeVisibility(TList*, TVisibility) override {}
  void RenameItem(TCodeItem*, const QString&, const QString&) override {}
};

// The process-wide null objects (the same object on every call).
IClassModuleEditor* NullClassEditor();
IRefactoringModuleEditor* NullRefactoringEditor();
IEntityInsightEditor* NullEntityInsightEditor();
IEntityInsightEditor* GetNullEntityInsightEditor();

// The editor's own interface when Editor is not nil and implements it; otherwise the null
// object. Never nil; the result does not keep the editor alive.
IClassModuleEditor* ClassModuleEditor(TModuleEditor* Editor);
IRefactoringModuleEditor* RefactoringModuleEditor(TModuleEditor* Editor);
IEntityInsightEditor* EntityInsightModuleEditor(TModuleEditor* Editor);

// --- line tracks -------------------------------------------------------------------------------

// A line number that the editor keeps shifted while its batch edits. Made by
// TModuleEditor::CreateLineTrack; unregisters itself when it goes (or through FreeLineTrack).
// Movable, not copyable. A track that outlives its editor is reported by the editor and then
// no longer moves.
class TLinetrack {
public:
  TLinetrack() = default;
  TLinetrack(TLinetrack&& Other) noexcept : FCell(Other.FCell) { Other.FCell = nullptr; }
  TLinetrack& operator=(TLinetrack&& Other) noexcept;
  TLinetrack(const TLinetrack&) = delete;
  TLinetrack& operator=(const TLinetrack&) = delete;
  ~TLinetrack() { Release(); }

  // False for a track that was moved from or freed.
  bool Assigned() const { return FCell != nullptr; }
  int Line() const;
  void SetLine(int Value);

private:
  friend class TModuleEditor;
  struct TCell {
    int Line;
    TModuleEditor* Owner;
  };
  explicit TLinetrack(TCell* Cell) : FCell(Cell) {}
  void Release() noexcept;

  TCell* FCell = nullptr;
};

// The reserved reference item that dispatches a line change to the line tracks and the edit
// result but not to the code model. Never dereferenced; no code item has this address.
extern TCodeItem* const DontUpdateCodeItems;

// --- the module editor -----------------------------------------------------------------------

class TModuleEditor : public TObject, public virtual IModuleEditor {
public:
  // Stores the module (not owned) and the synchroniser (not owned; nil allowed), creates the
  // edit result (its OnGetModule reads this editor's module), the fragment list and the track
  // list.
  TModuleEditor(TModuleItem* AModule, TEditSynchronizer* ASynchronizer);
  // Reports line tracks still registered (they stop moving); never throws.
  ~TModuleEditor() override;
  TModuleEditor(const TModuleEditor&) = delete;
  TModuleEditor& operator=(const TModuleEditor&) = delete;

  bool IsNull() const override { return false; }

  // --- access ---
  // OnGetModule's module when assigned, else the module given at creation.
  TModuleItem* GetModule() const;
  TModuleItem* Module() const { return GetModule(); }
  int GetItemCount() const;
  int ItemCount() const { return GetItemCount(); }
  TCodeItem* GetItems(int Index) const;
  TCodeItem* Items(int Index) const { return GetItems(Index); }
  // The code-generation preferences of LanguageKind.
  TPreferences* Preferences() const;
  // The options instance of the editor's language kind.
  TModuleEditorOptions* Options() const;
  // The language the editor class serves; lanUndefined here.
  virtual TSourceLanguageKind LanguageKind() const { return lanUndefined; }

  TStrings* Code() const { return FCode; }
  TDesignerInterface* Designer() const { return FDesigner; }
  void SetDesigner(TDesignerInterface* Value) { FDesigner = Value; }
  TEditorInterface* EditorInterface() const { return FEditorInterface; }
  void SetEditorInterface(TEditorInterface* Value) { FEditorInterface = Value; }
  TEditResult* EditResult() const { return FEditResult.get(); }
  // The shared fragment list: callers fill it, then InsertFragment or ReplaceFragment (which
  // do not clear it).
  TStrings* Fragment() const { return FFragment.get(); }
  TEditSynchronizer* Synchronizer() const { return FSynchronizer; }
  // No change for the current one; otherwise a batch of the current one is cancelled (at any
  // depth) before Value is stored.
  void SetSynchronizer(TEditSynchronizer* Value);
  // True when a synchroniser is set and it is editing.
  bool GetEditing() const;
  bool Editing() const { return GetEditing(); }

  // Raised at every BeginEdit.
  TNotifyEvent OnBeforeEdit;
  // Raised after favorite marks changed, and before the mark at the cursor is toggled.
  TNotifyEvent OnFavoritesChange;
  TNotifyEvent OnFavoritesChanging;
  // Supplies the current module when assigned.
  TGetModuleEvent OnGetModule;

  // --- edit batch ---
  // Raises OnBeforeEdit; refuses a modifying, non-generic batch on a module of type mtNone
  // ("Cannot modify source for unknown module type"); opens a level on the synchroniser;
  // calls BeginEditing when that opened the outermost batch. Pair with EndEdit (or use
  // TModuleEditBatch).
  TStrings* BeginEdit(bool AllowReadOnly = false, bool Generic = false);
  // The synchroniser's EndEdit; Code becomes its edit buffer.
  void EndEdit();
  // The synchroniser's CancelEdit when one is set; Code becomes nil.
  void CancelEdit();
  // The synchroniser's RollBackEdit: the batch is abandoned at any depth and the text put back
  // as the outermost batch found it; the edit result is cleared, as nothing of the batch
  // stands. Code becomes nil. True when the text is back (and when no batch is open).
  bool RollBackEdit();
  void BeforeEdit();
  // An outermost batch has opened: the module's file name becomes the editor view's module
  // name; with CanAutoIDESync and AutoIDESync the options follow the editor.
  virtual void BeginEditing();
  // Takes block indent, right margin and tab use from the editor view's options (clamped).
  void AutoSyncIDEEditOptions();
  void UndoLastOperation();

  // --- line tracks ---
  // A track holding Line, registered with this editor.
  TLinetrack CreateLineTrack(int Line);
  // Unregisters and frees the track (it must be assigned).
  void FreeLineTrack(TLinetrack& Track);
  // The number of tracks registered.
  int LineTrackCount() const { return static_cast<int>(FLineTracks.size()); }

  // One net line change, dispatched to the code model (unless RefItem is
  // DontUpdateCodeItems), the line tracks and the edit result. The model shifts every line
  // at or after the position except RefItem's own (nil: everything).
  void DispatchLinesInserted(TCodeItem* RefItem, int InsPos, int Count);
  void DispatchLinesDeleted(TCodeItem* RefItem, int StartPos, int Count);

  // --- text primitives (an open batch is required) ---
  // The line; empty outside the buffer.
  QString GetCodeLine(int LineNr) const;
  // True when the line exists and holds only characters up to the blank.
  bool IsEmptyCodeLine(int LineNr) const;
  // Width of the leading white space of a line, or of the item's line, tabs expanded.
  virtual int GetLeadWhiteSpaceCnt(int LineNr) const;
  virtual int GetLeadWhiteSpaceCnt(const TCodeItem* Item) const;
  // Once per item: indention := GetLeadWhiteSpaceCnt(Item); the start position becomes a
  // column that counts the line's leading tabs expanded (that + 1 when the parser gave none).
  void IndentionAsSpaces(TCodeItem* Item);
  // The item's start position (1-based) as an index into its line, also after
  // IndentionAsSpaces made it count the leading tabs expanded.
  int RawItemStartPos(const TCodeItem* Item) const;
  // ReplaceFragment(RefItem, InsPos, Reformat, 0).
  void InsertFragment(TCodeItem* RefItem, int InsPos, bool Reformat);
  // Replaces DelCount lines at InsPos by the fragment, as one edit of the synchroniser (one
  // undo step of the host). Fragment lines holding line breaks are split into lines of their
  // own first; the cursor is kept inside the replaced range; the net line change is
  // dispatched behind the replaced range.
  void ReplaceFragment(TCodeItem* RefItem, int InsPos, bool Reformat, int DelCount);
  // Nothing for Count <= 0.
  void DeleteLines(TCodeItem* RefItem, int StartPos, int Count);
  // Replaces one line (leading white space re-filled with Reformat). The fragment is left as
  // it was found.
  void ReplaceLine(int Index, const QString& Value, bool Reformat);
  // Replaces the characters StartPos .. EndPos - 1 (1-based) of the block. The fragment is
  // left as it was found.
  void ReplaceBlock(TCodeItem* RefItem, const TCodeBlockInfo& Block, bool MergeHeadTail, const QString& Text);
  // Deletes the characters of the block; a line left blank goes. The fragment is left as it
  // was found.
  void DeleteBlock(TCodeItem* RefItem, const TCodeBlockInfo& Block, bool Reformat);
  static TCodeBlockInfo RectToBlock(const TRect& R);

  // The body of the routine at the cursor; False here.
  virtual bool GetMethodBodyExtent(TRect& R);
  // The declaration text of a type found in another parsed module; here "not implemented".
  virtual void GetRefTypeAsCode(const QString& ModuleFileName, const QString& RefTypeName, TCodeItems Kinds,
                                TStrings* Buffer);

  // --- error routines (EKvToolsException) ---
  // "%s is not implemented" with Operation, or "This function" when it is empty.
  [[noreturn]] static void NotImplemented(const QString& Operation = QString());
  // "Operation not allowed on bad formatted or combined entity %s" for a bad-format item.
  static void CheckBadFmt(const TCodeItem* Item);
  // "Cannot change %s: its text is in the include file %s" when the text of Item or (with
  // Partners) of its declaration or implementation or (of a class) of its members'
  // implementations is in an include file: the buffer holds the module's own text only.
  static void CheckNotInIncludeFile(const TCodeItem* Item, bool Partners = true);
  // Inside a batch: "Cannot delete %s: its lines hold only a part of a conditional
  // compilation block" when the lines of Item (its prolog included, a routine body with the
  // directives that close the blocks it opens, EndLineWithConditionalBodies), with Partners of
  // its declaration or implementation or (of a class) of its members' implementations open,
  // branch or close a block without holding all of it. Action names what the command does
  // with the lines ("delete", "move").
  void CheckConditionalBlocksWhole(const TCodeItem* Item, bool Partners = true,
                                   const QString& Action = QStringLiteral("delete"));
  // "Cannot change %s: its declaration has no \"end\", so where it ends is not known" when the
  // text stopped inside Item's declaration (the parser closed it there): the member commands
  // and the sorters refuse such a type before they write.
  static void CheckDeclarationWhole(const TCodeItem* Item);
  // "Cannot perform operation on bad formatted item %s" (nil: "«none»").
  [[noreturn]] static void CannotEditItem(const TCodeItem* Item);
  // "Operation not allowed on this classifier type".
  [[noreturn]] static void ClassifierOperationError();

  // --- wizards ---
  // The registered wizard class of that name (without regard to case); nil when none.
  static const TModuleEditorWizardClassRef* WizardClass(const QString& WizardClassName);
  // Runs the registered wizard of that name; nothing when none is registered.
  void RunWizard(const QString& WizardClassName);
  // Refuses a language the wizard does not support, brings the model in step, then creates,
  // runs and frees the wizard.
  void RunWizard(const TModuleEditorWizardClassRef* WizardClass);
  // "Wizard %s does not support this source language".
  [[noreturn]] static void WizardUnsupportedLanguage(const QString& WizardName);

  // --- Item location, copy, paste and move; deletion, commenting and edit dispatch; member
  // entry points and wizard hand-offs ---
  // The cursor position after ForceSynchronization; the silent abort when there is no cursor.
  void GetSynchronizedCursorPos(int& Line, int& Column);
  // The item at the cursor; nil when there is none or it is of kind ckNone, ckError, ckCustom
  // or ckModule. ForceDecl: a routine with a separate declaration gives the declaration.
  virtual TCodeItem* GetItemAtCursor(bool ForceDecl);
  // The container and the item at the cursor.
  void GetContainerAndItem(TCodeItem*& Container, TCodeItem*& Item);
  // The container at the cursor when its kind is in ClassTypes; else ClassifierOperationError.
  TClassItem* GetClassAtCursor(TCodeItems ClassTypes);
  // The class at the cursor whose classifier accepts children of MemberType.
  TClassItem* GetClassForMemberAtCursor(TCodeItemKind MemberType);
  // Sorts Parent's children by line (reordering them), then the first (last) child of one of
  // the kinds and visibilities with a line; nil when none.
  static TCodeItem* FindFirstVisItem(TCodeItem* Parent, TCodeItems Kinds, TVisibilities Visibilities);
  static TCodeItem* FindLastVisItem(TCodeItem* Parent, TCodeItems Kinds, TVisibilities Visibilities);
  // Scrolls the editor, centred, to the next (previous) entity of the item at the cursor.
  void NextEntity();
  void PreviousEntity();
  // Base: nothing.
  virtual void NavigateItem(bool Down);
  // The file name of a parsed module of the module's language that declares a type of that
  // name and of one of the kinds (module cache); False when none.
  virtual bool LocateModuleContainingRefTypeName(const QString& RefTypeName, TCodeItems Kinds, QString& ModuleFileName);

  // Writes the items through a filter that re-fills leading white space with the options.
  void CopyItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TTextStream& Output);
  void CopyItemsToStrings(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TStrings& Strings);
  // The clipboard receives the text when the copy is complete.
  void CopyItemsToClipboard(TCodeItemMask Mask, TCodeItem* Parent, TList* Items);
  // A file made anew, UTF-8 with a byte order mark.
  void CopyItemsToFile(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, const QString& FileName);
  // In one batch: PrepareCutItems, CopyItemsToStream, CutDeleteItems, ClearMembers.
  virtual void CutItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TTextStream& Output);
  void CutItemsToStrings(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TStrings& Strings);
  void CutItemsToClipboard(TCodeItemMask Mask, TCodeItem* Parent, TList* Items);
  // Leaves out non-deletable, duplicate and nested entries.
  virtual void PrepareCutItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Selection);
  // The language's writer and cutter; here "not implemented".
  virtual void InternalCopyItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TTextStream& Output);
  virtual void CutDeleteItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Items);
  virtual void CopyItemAtCurLine();
  virtual void CutItemAtCurLine();
  // Copies (or, with DoMove and another container, moves) the items into Target.
  void CopyItemsToTarget(TCodeItem* Source, TCodeItem* Target, TList* Items, bool DoMove, bool FixedTarget,
                         TPastePrototypeSettings* PrototypeOptions);
  // The clipboard's text as lines, then PasteItemsFromStrings.
  void PasteItemsFromClipboard(TCodeItem* Parent, TCodeItem* Container, TPastePrototypeSettings* PrototypeOptions);
  // Re-fills the leading white space of the lines, then InternalPasteItemsFromStrings.
  void PasteItemsFromStrings(TCodeItem* Parent, TCodeItem* Container, TStrings& Strings,
                             TPastePrototypeSettings* PrototypeOptions);
  // The language's paster; here "not implemented".
  virtual void InternalPasteItemsFromStrings(TCodeItem* Parent, TCodeItem* Container, TStrings& Strings,
                                             TPastePrototypeSettings* PrototypeOptions);
  virtual void PasteMembers(TClassItem* C, TStrings& Strings, TPastePrototypeSettings* PrototypeOptions);
  virtual void PasteItemAtCurLine();
  virtual void PastePrototypeAtCurLine();
  // Reads and removes the header line; refuses a missing signature and a foreign language.
  void ReadPasteItemMask(TStrings& Strings, TCodeItemMask& Mask);
  // True while CopyItemsToTarget pastes into a fixed target; while a code template is pasted.
  bool FixedPasteTarget() const { return FFixedPasteTarget; }
  bool TemplateImport() const { return FTemplateImport; }
  void SetTemplateImport(bool Value) { FTemplateImport = Value; }

  void MoveItem(TCodeItem* Src, TCodeItem* Dest);
  // Moves the items, with their leading comments and a blank line after them, in front of
  // or behind Dest.
  void MoveItems(TList& List, TCodeItem* Dest);
  void MoveItemUp(TCodeItem* Item);
  void MoveItemDown(TCodeItem* Item);
  virtual void MoveItemUpAtCurLine();
  virtual void MoveItemDownAtCurLine();
  virtual void VerifyMoveTarget(TCodeItem* Source, TCodeItem* Target);
  virtual TCodeItems UnmovableItems() const;

  virtual void DeleteItem(TCodeItem* Item);
  // The item at the cursor; on one name of a declaration of several fields ("FX, FY:
  // Integer") that name alone (DeleteFieldName).
  void DeleteItemAtCurLine();
  // Takes Name out of the declaration of several fields F after asking "Delete %s %s?":
  // "FX, FY: Integer;" without FX is "FY: Integer;". Raises EKvToolsException, changing
  // nothing, when F does not declare Name beside other names on one line with it.
  void DeleteFieldName(TCodeItem* F, const QString& Name);
  void DoDeleteItem(TCodeItem* X);
  // Deletes the items (routines with their declarations and implementations) in one batch.
  void DeleteItems(TList& Items);
  // Asks "Delete selected members (%d)", then DeleteItems.
  void DeleteMultipleMembers(TList& List);
  // The item's lines (prolog and a blank line after it included): marked in MarkLines, or
  // deleted when MarkLines is nil. Code of other declarations before the item on its first
  // line that they need (a declaration, a visibility or section keyword) stays on that line,
  // and so does the code after a declaration without body on its last line.
  void RemoveItem(TCodeItem* Item, TBitArray* MarkLines, bool AllowNonDeletable);
  // The lines of all items, each maximal run in one deletion, from the bottom up.
  void RemoveItems(TList& Items, bool AllowNonDeletable);
  static void RemoveNonDeletableItems(TList* Selection);
  static void RemoveNestedEntities(TList* Selection);
  virtual void PrepareMultipleDelete(TList* Selection);
  virtual void CheckCanDeleteItem(TCodeItem* Item);
  virtual bool ConfirmDeleteItem(TCodeItem* Item);
  // Adds the access methods and state fields of the selected properties and events.
  void CompleteSelection(TList* Selection, bool Deleting);
  // Removes the members the form designer owns.
  void FilterDesignerMembers(TList& List, TEventHandlerFilter Filter);
  // Comments the entity's lines out, under the expanded CommentEntityText.
  void CommentEntity(TCodeItem* Entity);
  virtual void CommentEntities(TList& Entities);
  void CommentEntityAtCurLine();
  virtual void EditItem(TCodeItem* Item);
  void EditItemAtCurLine();
  virtual bool EditInvokesRename(TCodeItem* X);
  virtual void RenameItem(TCodeItem* Item, const QString& OldName, const QString& NewName);
  virtual bool AllowRename(TCodeItem* Item);
  virtual void RenameLocalAtCurLine();
  // The item in whose range a rename of Item applies by default.
  TCodeItem* DefaultRenameScope(TCodeItem* Item);
  // Params: old=new names.
  bool ConfirmRenameParams(TDictionary& Params);
  bool ConfirmPropCodeCompletion(const QString& PropName);

  virtual void AddMember(TClassItem* C, TCodeItemKind Kind, const QString& DefName);
  virtual void AddOperators(TClassItem* C);
  virtual void AddParameter();
  virtual void BreakupProperty(TPropertyItem* Prop);
  virtual void ChangeVisibility(TCodeItem* Parent, TList* Items, TVisibility Visibility);
  virtual void HandleCreationalWizard(TCreationalWizardData& WizardData);
  virtual void DefaultSortAllClasses(bool IncludeModule);
  virtual void DefaultSortClasses(TList& ClassList);
  virtual void DefaultSortSelectedClass();
  virtual void DefaultSortSelectedMembers();
  virtual void AddLocalVar();
  virtual void AddExplainingVar();
  virtual void DetectNewParamSignature(TParamWizardData& Data);
  virtual void UseModule(TCodeItem* Parent);
  virtual void HandleParamWizardResult(TParamWizardData& Data, TProcItem* Proc);
  void AddMemberAtCurLine(TCodeItemKind Kind);
  void AddOperatorsAtCurLine();
  virtual void AddIndexerAtCurLine();
  virtual TMemberConversionOptions ConversionOptions();
  virtual void ConvertMemberAtCurLine(TCodeItemKind TargetKind);
  virtual void ChangeParameters(TList* Selection, TParamWizardData* Data);
  // ProcClass tells whether an item is of the routine class the command works on.
  void InvokeParamWizard(TParamWizardOperation Operation, TSourceLanguageKind L, TCodeItem* Member,
                         const std::function<bool(const TCodeItem*)>& ProcClass);
  void InvokeCreationalWizard(TClassItem* C, TList* Selection);
  void InvokeCreationalWizardAtCurLine();
  void AddAttributeAtCurLine();
  void InsertAttribute(TList& Items, const QString& Attribute);
  virtual void AddInterfaceSupport(TClassItem* TargetClass, TClassItem* const AInterface);
  void AddInterfaceSupportFromRefName(TClassItem* TargetClass, const QString& InterfaceRefName);
  void ApplyCodeTemplate(TClassItem* Parent, const QString& FileName, TStrings* Context);
  void ApplyCodeTemplateAtCurLine(const QString& FileName);
  bool GetFieldToPropertyOptions(TClassKind BaseClassKind, TFieldToPropertyOptions& Options);
  std::unique_ptr<TStringList> CreateMemberSnippetMacros(TCodeItem* Member);
  std::unique_ptr<TStringList> ExpandSnippetCode(const QString& SnippetType, const QString& SnippetName,
                                                 const TStrings* Macros);
  // Unless the edit result holds a bookmark already: a navigation bookmark of the item at the
  // cursor becomes the edit result's; both steps go to the debug log.
  void CaptureEditResultBookmark();

protected:
  bool FFixedPasteTarget = false;
  bool FTemplateImport = false;
  // Leaves out non-deletable, duplicate and nested entries (nothing for nil).
  static void CleanSelection(TList* Selection);
  // Container as a class when its kind is in ClassTypes; else ClassifierOperationError.
  static TClassItem* ClassOfKinds(TCodeItem* Container, TCodeItems ClassTypes);

public:
  // --- Text commands, token selection, identifier replacement and favorites ---
  // Whole-line commands work on the selected lines (Bottom left out when the selection ends at
  // column 0 of a later line) or on the cursor line, in one generic batch; with nothing to
  // work on they end with the silent abort.
  // Copies the lines below themselves.
  void DuplicateLines();
  // Writes two or more selected lines back in reverse order ("Please, select multiple lines
  // of text to reverse" otherwise) and selects them again.
  void ReverseLines();
  // Sorts two or more selected lines by CompareTrimmedText and selects them as whole lines.
  void SortSelection();
  // Moves the lines one line up or down past their neighbour; the selection or the cursor
  // moves with them. Nothing at the buffer's first or last line.
  void MoveSelectionUp();
  void MoveSelectionDown();
  // Comments the lines out with "//" (CommentText above them when set) or, when the first line
  // is commented, takes the comments out again.
  virtual void ToggleCommentSelection();
  // The token of Line at the 1-based StartPos: the editor's language tokens with the option
  // SelectLanguageToken, else the identifier.
  bool ExtractTokenAtPos(const QString& Line, int& StartPos, QString& Token);
  // True when a selection exists; otherwise selects the token at the cursor.
  bool SelectCurToken();
  // SelectCurToken, then the editor's clipboard command.
  void SelectCopy();
  void SelectCut();
  void SelectPaste();
  // Selects GetMethodBodyExtent; "Cannot select method body at this position" without one.
  void SelectMethodBody();
  // Asked with the 0-based line of an identifier and the 1-based position after it: True
  // stops the replacement.
  using TReplaceCheckBreakEvent = std::function<bool(int Line, int PosAfter)>;
  // Receives a changed line (0-based) in place of storing it.
  using TReplaceLineEvent = std::function<void(int Line, const QString& NewLine)>;
  // Asked for each occurrence with its 0-based line and the names before it joined by dots
  // ("" when it stands alone, "." after an expression that is no name): False leaves it.
  using TReplaceAcceptEvent = std::function<bool(int Line, QStringView Qualifier)>;
  // Replaces the identifier in the lines StartLine up to, not including, EndLine.
  bool ReplaceIdentifier(int StartLine, int EndLine, const QString& OldName, const QString& NewName, bool PlainText);
  // Replaces it from line Top, 1-based position Left, up to line Bottom - 1, where an
  // occurrence may end at the 1-based position Right; each changed line is written back at
  // once. False when the names are equal or nothing was replaced.
  bool ReplaceIdentifier(const TRect& Bounds, const QString& OldName, const QString& NewName, bool PlainText,
                         const TReplaceAcceptEvent& DoAccept = nullptr);
  // The same over the whole text (no batch); Text receives the result.
  bool ReplaceIdentifier(QString& Text, const QString& OldName, const QString& NewName, bool PlainText);
  // Replaces every identifier token equal to OldName (by the language's comparison) in Lines
  // from the 0-based TopLine and 1-based LeftPos on; PlainText tokenizes comments and strings
  // as text, so that they count. True after the first replacement.
  bool InternalReplaceIdentifier(TStrings& Lines, const QString& OldName, int LeftPos, int TopLine,
                                 const TReplaceCheckBreakEvent& DoCheckBreak, const TReplaceLineEvent& DoReplace,
                                 bool PlainText, const QString& NewName, const TReplaceAcceptEvent& DoAccept = nullptr);
  bool InternalReplaceIdentifier(TStrings& Lines, const QString& OldName, bool PlainText, const QString& NewName);
  // While a DoAccept of the replacement runs: the 0-based column at which the occurrence it is
  // asked about starts in its line's current text (the lines of the replacement's range); -1
  // otherwise.
  int ReplacedTokenColumn() const { return FReplacedTokenColumn; }
  // The identifiers of the selection that are no reserved words, each once.
  void LoadSelectionIdentifiers(const TRect& Selection, TStrings& Identifiers);
  // Swaps the sides of the assignments in the selection (TAssignmentReverser).
  void ReverseAssignment();
  // Flips the favorite mark of each distinct bookmarkable item once; OnFavoritesChange when
  // any flipped.
  void ToggleFavorite(const TList& Items);
  // OnFavoritesChanging, then ToggleFavorite of the item at the cursor ("Nothing to edit at
  // this position" without one); nothing when the model cannot be brought in step.
  void ToggleFavoriteAtCurLine();
  // Steps to the next or previous occurrence of the identifier at the cursor, or of one the
  // searcher asks for, through the identifier-searcher hook.
  void FindIdentifier(bool Forward);
  void CustomFindIdentifier();
  // Replaces the item's prolog lines by Prolog ("Unable to update virtual item (no line
  // number)." for an item without a line).
  void ReplaceProlog(TCodeItem* Item, const TStrings& Prolog);
  // The option ToDoText with the macro Location expanded.
  QString SDefaultTODOItem(const QString& Location) const;
  // The item's declaration wrapped into Strings with the options' wrapping.
  void WrappedDecl(const TCodeItem* Item, TStrings& Strings) const;
  void WrappedDeclaration(const TCodeItem* Item, TStrings& Strings) const { WrappedDecl(Item, Strings); }
  // Here "TModuleEditor.UnwrapDeclarations is not implemented".
  virtual void UnwrapDeclarations(TList* List);
  // True when Child's name is a default one: digits ending a non-empty name, and no other
  // child of Parent with that name and kind.
  static bool IsDefaultName(const TCodeItem* Parent, const TCodeItem* Child);

  // --- Surround with templates ---
  // Wraps the selection (or the token or line at the cursor) in the template a named wizard
  // gives or the user chooses; ContextMacros, when given, replaces the computed "classname"
  // and "membername" macros.
  void SurroundWith(const TStrings* ContextMacros, const QString& Wizard);
  // Fills the template of a named wizard ("ParenthesesWizard", "MultiLineWizard") and returns
  // True; False lets the user choose.
  virtual bool HandleSurroundWizard(const QString& Wizard, TStrings* Context, struct TSurroundTemplateData& TemplateData,
                                    const TRect& Selection);
  // Selects the expression at the cursor before the parentheses wizard; nothing here.
  virtual void RunParenthesesSelectionWizard();

protected:
  // Re-fills the leading white space of Line (tabs and spaces with UseTabs, else spaces).
  QString ReformatLeadWhiteSpace(const QString& Line) const;

private:
  friend class TLinetrack;
  void UnregisterLineTrack(TLinetrack::TCell* Cell) noexcept;

  TStrings* FCode = nullptr;
  TDesignerInterface* FDesigner = nullptr;
  TEditorInterface* FEditorInterface = nullptr;
  std::unique_ptr<TEditResult> FEditResult;
  std::unique_ptr<TStringList> FFragment;
  std::vector<TLinetrack::TCell*> FLineTracks;
  TModuleItem* FModule;
  TEditSynchronizer* FSynchronizer;
  int FReplacedTokenColumn = -1;
};

// One BeginEdit/EndEdit pair of a module editor (see TBatchGuard).
class TModuleEditBatch : public TBatchGuard<TModuleEditor> {
public:
  using TBatchGuard::TBatchGuard;
  TStrings* Code() const { return Buffer(); }
};

// --- tools and wizards -------------------------------------------------------------------------

// The facade through which tools and wizards reach a module editor.
class TModuleEditorTool : public TObject {
public:
  explicit TModuleEditorTool(TModuleEditor* AEditor) : FEditor(AEditor) {}

  TModuleEditor* Editor() const { return FEditor; }
  TEditorInterface* EditorInterface() const;
  TStrings* Fragment() const;
  // The module's language object.
  TSourceLanguage* Language() const;
  TSourceLanguageKind LanguageKind() const;
  TModuleItem* Module() const;
  TModuleEditorOptions* Options() const;
  TEditSynchronizer* Synchronizer() const;

  // The editor's BeginEdit(AllowReadOnly, Generic False).
  TStrings* BeginEdit(bool AllowReadOnly = false);
  void EndEdit();
  TLinetrack CreateLineTrack(int Line);
  void FreeLineTrack(TLinetrack& Track);
  void DeleteBlock(TCodeItem* RefItem, const TCodeBlockInfo& Block, bool Reformat);
  QString GetCodeLine(int LineNumber) const;
  int GetLeadWhiteSpaceCnt(int LineNr) const;
  int GetLeadWhiteSpaceCnt(const TCodeItem* Item) const;
  bool IsEmptyCodeLine(int LineNr) const;
  void ReplaceFragment(TCodeItem* RefItem, int InsPos, bool Reformat, int DelCount);
  // The editor's InsertFragment with Reformat True.
  void InsertFragment(TCodeItem* RefItem, int InsPos);

private:
  TModuleEditor* FEditor;
};

// The base of the code wizards that register by class and are run by class name.
class TModuleEditorWizard : public TModuleEditorTool {
public:
  explicit TModuleEditorWizard(TModuleEditor* AEditor) : TModuleEditorTool(AEditor) {}
  virtual void LoadOptions(TRegistry& R);
  virtual void Run();
  virtual void SaveOptions(TRegistry& R);
  // The languages the wizard works on; none here.
  static TSourceLanguages SupportedLanguages() { return {}; }
};

// A class reference to TModuleEditorWizard or a descendant (T has a constructor taking the
// editor and a static SupportedLanguages()).
class TModuleEditorWizardClassRef {
public:
  virtual ~TModuleEditorWizardClassRef() = default;
  virtual std::unique_ptr<TModuleEditorWizard> Create(TModuleEditor* AEditor) const = 0;
  virtual TSourceLanguages SupportedLanguages() const = 0;
  // The class name without namespaces ("TExpandTabsWizard").
  virtual QString ClassName() const = 0;
};
using TModuleEditorWizardClass = const TModuleEditorWizardClassRef*;

template <typename T>
class TModuleEditorWizardClassImpl final : public TModuleEditorWizardClassRef {
public:
  std::unique_ptr<TModuleEditorWizard> Create(TModuleEditor* AEditor) const override {
    return std::make_unique<T>(AEditor);
  }
  TSourceLanguages SupportedLanguages() const override { return T::SupportedLanguages(); }
  QString ClassName() const override { return PlainClassName(typeid(T)); }
};

template <typename T>
TModuleEditorWizardClass ModuleEditorWizardClassOf() {
  static const TModuleEditorWizardClassImpl<T> classRef;
  return &classRef;
}

// The class names that commands pass to RunWizard.
inline const QString CurTokenResStrWizardName = QStringLiteral("TCurTokenResStrWizard");
inline const QString ConvertConstWizardName = QStringLiteral("TConvertConstWizard");
inline const QString ModuleResStrWizardName = QStringLiteral("TModuleResStrWizard");
inline const QString MultiFileStringWizardName = QStringLiteral("TMultiFileStringWizard");
inline const QString AcceleratorWizardName = QStringLiteral("TFormAcceleratorWizard");
inline const QString ActionShortcutWizardName = QStringLiteral("TActionShortcutWizard");
inline const QString ExpandTabsWizardName = QStringLiteral("TExpandTabsWizard");
inline const QString OptimalFillTabsWizardName = QStringLiteral("TOptimalFillTabsWizard");
inline const QString FormatResWordsWizardName = QStringLiteral("TFormatReservedWordsWizard");
inline const QString WhiteSpaceWizardName = QStringLiteral("TTrimWhiteSpaceWizard");
inline const QString CodeToStringWizardName = QStringLiteral("TCodeToStringWizard");
inline const QString CodeAlignmentWizardName = QStringLiteral("TCodeAlignmentWizard");
inline const QString WithStatementConverterWizardName = QStringLiteral("TWithStatementConverterWizard");

// Appends the class unless it is listed already.
void RegisterModuleEditorWizard(TModuleEditorWizardClass Wizard);
// Removes it; nothing when the list no longer exists.
void UnregisterModuleEditorWizard(TModuleEditorWizardClass Wizard);
// The first listed class whose name equals WizardClassName without regard to case.
bool FindModuleEditorWizard(const QString& WizardClassName, int& Index);
// The listed class at Index (from FindModuleEditorWizard).
TModuleEditorWizardClass ModuleEditorWizards(int Index);

// --- prologs (leading documentation comments) ----------------------------------------------

inline constexpr int PrologIndentionFromItem = -1;  // use the item's indention
inline constexpr int PrologIndentionFromCode = -2;  // measure the indention of the item's code line

class IPrologStore {
public:
  virtual ~IPrologStore() = default;
  virtual TStrings* GetProlog() = 0;
  TStrings* Prolog() { return GetProlog(); }
};

class IPrologEditor : public virtual IPrologStore {
public:
  virtual void Commit(int Indention) = 0;
  virtual bool GetModified() = 0;
  bool Modified() { return GetModified(); }
};

// The prolog lines of an item: the lines from its start line up to the line before its line
// (none without a prolog).
class TIPrologStore : public virtual IPrologStore {
public:
  TIPrologStore(const TCodeItem* X, const TStrings* SourceCode);
  TStrings* GetProlog() override { return FProlog.get(); }

private:
  std::unique_ptr<TStringList> FProlog;
};

class TBasePrologEditor : public TIPrologStore, public IPrologEditor {
public:
  // Asserts that the editor is in a batch; the prolog comes from its Code.
  TBasePrologEditor(TModuleEditor* AEditor, const TCodeItem* Item);
  TStrings* GetProlog() override { return TIPrologStore::GetProlog(); }
  // Base: nothing.
  void Commit(int Indention) override;
  // Base: False.
  bool GetModified() override;
};

class TPrologCodeItem : public TObject {
public:
  explicit TPrologCodeItem(const TCodeItem* AItem) : FCode(std::make_unique<TStringList>()), FItem(AItem) {}
  TStringList* Code() const { return FCode.get(); }
  const TCodeItem* Item() const { return FItem; }

private:
  std::unique_ptr<TStringList> FCode;
  const TCodeItem* FItem;
};

// Keeps the prolog lines of items while an operation rewrites them.
class TPrologCodeStore : public TObject {
public:
  TPrologCodeStore();
  TPrologCodeStore(const TCodeItem* X, const TStrings* SourceCode);
  // Each listed code item added.
  TPrologCodeStore(const TList& List, const TStrings* SourceCode);
  ~TPrologCodeStore() override;

  // Stores a copy of the item's prolog lines when it has a prolog and is not stored yet.
  void AddItem(const TCodeItem* X, const TStrings* SourceCode);
  // By identity of the item.
  bool FindItem(const TCodeItem* X, int& Index) const;
  // The stored lines of X (none when not stored) in the store's one answer buffer: the same
  // list on every call, overwritten by the next.
  TStrings* GetPrologCode(const TCodeItem* X);
  TStrings* PrologCode(const TCodeItem* X) { return GetPrologCode(X); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TPrologCodeItem* Items(int Index) const;

private:
  std::unique_ptr<TStringList> FCode;
  std::vector<std::unique_ptr<TPrologCodeItem>> FItems;
};

// --- dialog data -------------------------------------------------------------------------------

inline constexpr uint16_t etParameterWizard = 900;
inline constexpr uint16_t etRenameScopeData = 901;
inline constexpr uint16_t etPastePrototypeSettings = 903;
// The interface wizard's options dialog.
inline constexpr uint16_t etInterfaceWizardOptions = 904;

enum TParamWizardOperation : uint8_t { pwoInvoke, pwoAddParam, pwoRenameParam };

class TDictionary;

// The parameter wizard's data.
class TParamWizardData : public TEditable {
public:
  // Params and Language set, EnableRename True, no renames.
  TParamWizardData(const QString& AParams, TSourceLanguageKind ALanguage);
  ~TParamWizardData() override;
  const char* ClassName() const override { return "TParamWizardData"; }
  uint16_t EditorType() const override { return etParameterWizard; }
  // old=new names of renamed parameters.
  TDictionary* Renamed() const { return FRenamed.get(); }

  bool EnableRename = true;
  TSourceLanguageKind Language;
  QString NewParam;
  QString NewParamType;
  TParamWizardOperation Operation = pwoInvoke;
  QString Params;
  bool SelectType = false;

private:
  std::unique_ptr<TDictionary> FRenamed;
};

// The rename scope dialog's data.
class TRenameScopeData : public TEditable, public IPublished {
public:
  TRenameScopeData(TCodeItemKind AMemberKind, const QString& AFormerName, const QString& ANewName,
                   const QString& ABaseClass, TPascalMemberRenameScope DefaultScope);
  const char* ClassName() const override { return "TRenameScopeData"; }
  uint16_t EditorType() const override { return etRenameScopeData; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  const QString& BaseClass() const { return FBaseClass; }
  void SetBaseClass(const QString& Value) { FBaseClass = Value; }
  const QString& FormerName() const { return FFormerName; }
  void SetFormerName(const QString& Value) { FFormerName = Value; }
  bool IncludeProlog() const { return FIncludeProlog; }
  void SetIncludeProlog(bool Value) { FIncludeProlog = Value; }
  TCodeItemKind MemberKind() const { return FMemberKind; }
  void SetMemberKind(TCodeItemKind Value) { FMemberKind = Value; }
  const QString& NewName() const { return FNewName; }
  void SetNewName(const QString& Value) { FNewName = Value; }
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  TPascalMemberRenameScope RenameScope() const { return FRenameScope; }
  void SetRenameScope(TPascalMemberRenameScope Value) { FRenameScope = Value; }

private:
  QString FBaseClass;
  QString FFormerName;
  bool FIncludeProlog = false;
  TCodeItemKind FMemberKind;
  QString FNewName;
  bool FPlainText = false;
  TPascalMemberRenameScope FRenameScope;
};

enum TPastePrototypeOption : uint8_t {
  ppoForceVisibility, ppoClearBody, ppoCallInherited, ppoOverrideVirtuals, ppoOverrideProperties
};
using TPastePrototypeOptions = TSet<TPastePrototypeOption, 8>;

// The paste-as-prototype dialog's data.
class TPastePrototypeSettings : public TEditable {
public:
  explicit TPastePrototypeSettings(TSourceLanguageKind ALanguage);
  const char* ClassName() const override { return "TPastePrototypeSettings"; }
  uint16_t EditorType() const override { return etPastePrototypeSettings; }

  virtual TPastePrototypeOptions GetOptions() const { return FOptions; }
  virtual TVisibility GetVisibility() const { return FVisibility; }

  TBindingKind BindingKind() const { return FBindingKind; }
  void SetBindingKind(TBindingKind Value) { FBindingKind = Value; }
  bool IsNull() const { return FIsNull; }
  TSourceLanguageKind Language() const { return FLanguage; }
  TPastePrototypeOptions Options() const { return GetOptions(); }
  void SetOptions(TPastePrototypeOptions Value) { FOptions = Value; }
  TVisibility Visibility() const { return GetVisibility(); }
  void SetVisibility(TVisibility Value) { FVisibility = Value; }

protected:
  void SetIsNull(bool Value) { FIsNull = Value; }

private:
  friend TPastePrototypeSettings* NullPastePrototypeSettings();
  TBindingKind FBindingKind = bkStatic;
  TSourceLanguageKind FLanguage;
  TPastePrototypeOptions FOptions;
  TVisibility FVisibility = scDefault;
  bool FIsNull = false;
};

// The process-wide settings for lanPascal with IsNull True.
TPastePrototypeSettings* NullPastePrototypeSettings();
// Replaces nil by NullPastePrototypeSettings.
void CheckPastePrototypeSettings(TPastePrototypeSettings*& Settings);

enum TLocalVarEditMode : uint8_t { lemAddVar, lemEditVar, lemExplainingVar, lemParameter };
enum TLocalVarEditOption : uint8_t { lvoSelectType, lvoInitializer, lvoReplaceExpressions };
using TLocalVarEditOptions = TSet<TLocalVarEditOption, 8>;
enum class TLocalVarEditScope : uint8_t { Local, InlineVar, InlineConst };

// The local-variable dialog's data.
struct TLocalVarData {
  QString Name;
  QString DataName;  // the type name
  TSourceLanguageKind Language = lanUndefined;
  TLocalVarEditMode EditMode = lemAddVar;
  TLocalVarEditOptions Options;
  QString Initializer;
  int ExpressionCount = 0;
  bool ReplaceAllExpressions = false;
  TLocalVarEditScope Scope = TLocalVarEditScope::Local;
};

// Name, Language and EditMode set; DataName the language's integer type name; the rest
// cleared, Scope Local.
void InitLocalVarData(const QString& Name, TLocalVarData& Data, TSourceLanguageKind Language,
                      TLocalVarEditMode AEditMode);

using TEditLocalVarDataHook = std::function<bool(TLocalVarData& Data)>;
// Installed by the local-variable dialog; empty otherwise.
extern TEditLocalVarDataHook EditLocalVarDataHook;
// The hook's result when one is installed, else False (Data unchanged).
bool EditLocalVarData(TLocalVarData& Data);

// --- start-up ----------------------------------------------------------------------------------

// Start-up: the wizard list and an empty options instance table. Shutdown: the wizard list
// and the options instances are freed (unregistering a wizard afterwards does nothing).
void InitModuleEditors();
void FinalizeModuleEditors();

}  // namespace kyx
