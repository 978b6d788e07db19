// The Pascal layer of the module editor family: everything that depends on the layout of a
// Pascal unit (global routines with their declaration and implementation, the default
// insertion positions of a unit), its capability interface with the null object and getter,
// the Pascal options class, and the bases of the Pascal tools and wizards.
#pragma once

#include "Editing/DisplCache.h"
#include "Editing/ModuleEditors.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace kyx {

// The comments that stand behind code on a Pascal line ("// keep" of "procedure A; // keep"),
// from the first one on; empty when the line holds none or only a comment.
QString CommentBehindCode(const QString& Line);
// Every comment on a Pascal line, in order ("{count}" of "Fill(A: Integer {count}; B: Byte);");
// strings and compiler directives are not comments; a comment not closed on the line is left out.
QStringList CommentsInCode(const QString& Line);

class TCustomPascalParamDetector;
enum TCodeSectionKind : uint8_t;
class TClassItem;
class TDelegateItem;
class TDictionary;
class TIntList;
class TMethodItem;
class TProcData;
class TStringList;
class TUsesClause;

// The Pascal-only operations of a module editor.
class IPascalModuleEditor : public virtual IModuleEditor {
public:
  virtual bool AddProc(TCodeItem* Parent, TDelegateItem* Delegate) = 0;
  virtual void AddProcedureAtCurLine() = 0;
  virtual int AddToUsesClause(bool IsPublic, TStrings* ModuleList, bool UseEditResult) = 0;
  virtual void NormalizeLocalVars(TList* Methods) = 0;
  virtual void NormalizeLocalVarsAtCursor() = 0;
  virtual void NormalizeLocalVarsInModule() = 0;
  virtual void NormalizeUsesClauseAtCursor(bool AlternateMode) = 0;
  virtual void NormalizeUsesClauses(TList* List, bool AlternateMode) = 0;
  virtual void Rearrange(TCodeItem* Parent, const TRearrangeSortProc& SortProc) = 0;
  virtual void SyncImplDecl() = 0;
};

// Every operation raises through NotImplemented.
class TNullPascalModuleEditor final : public TNullModuleEditor, public IPascalModuleEditor {
public:
  bool AddProc(TCodeItem*, TDelegateItem*) override { NotImplemented(); }
  void AddProcedureAtCurLine() override { NotImplemented(); }
  int AddToUsesClause(bool, TStrings*, bool) override { NotImplemented(); }
  void NormalizeLocalVars(TList*) override { NotImplemented(); }
  void NormalizeLocalVarsAtCursor() override { NotImplemented(); }
  void NormalizeLocalVarsInModule() override { NotImplemented(); }
  void NormalizeUsesClauseAtCursor(bool) override { NotImplemented(); }
  void NormalizeUsesClauses(TList*, bool) override { NotImplemented(); }
  void Rearrange(TCodeItem*, const TRearrangeSortProc&) override { NotImplemented(); }
  void SyncImplDecl() override { NotImplemented(); }
};

// The editing options of Pascal modules; registered for lanPascal from InitializePascalEditors
// to FinalizePascalEditors.
class TPascalEditorOptions : public TModuleEditorOptions {
public:
  const char* ClassName() const override { return "TPascalEditorOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();
  static TSourceLanguageKind LanguageKind() { return lanPascal; }

  // Whether a unit that moves to the interface uses clause leaves the implementation's.
  TFeatureConfirmationMode RemoveModuleFromImplUses() const { return FRemoveModuleFromImplUses; }
  void SetRemoveModuleFromImplUses(TFeatureConfirmationMode Value) { FRemoveModuleFromImplUses = Value; }

private:
  TFeatureConfirmationMode FRemoveModuleFromImplUses = afmConfirm;
};

// Whether Line holds Name (without regard to case) as a word of its own, not inside a longer
// identifier.
bool HoldsIdentifierWord(QStringView Line, QStringView Name);

class TPascalModuleEditor : public TModuleEditor, public IPascalModuleEditor {
public:
  using TModuleEditor::TModuleEditor;
  TSourceLanguageKind LanguageKind() const override { return lanPascal; }

  // --- IPascalModuleEditor ---
  bool AddProc(TCodeItem* Parent, TDelegateItem* Delegate) override;
  void AddProcedureAtCurLine() override;
  int AddToUsesClause(bool IsPublic, TStrings* ModuleList, bool UseEditResult) override;
  void NormalizeLocalVars(TList* Methods) override;
  void NormalizeLocalVarsAtCursor() override;
  void NormalizeLocalVarsInModule() override;
  void NormalizeUsesClauseAtCursor(bool AlternateMode) override;
  void NormalizeUsesClauses(TList* List, bool AlternateMode) override;
  void Rearrange(TCodeItem* Parent, const TRearrangeSortProc& SortProc) override;
  void SyncImplDecl() override;

  // --- writing routines (AddDeclaration and AddProcImplementationEx need an open batch) ---
  // Writes Item's wrapped declaration at InsPos with its prolog, blank lines and a "type"
  // keyword where needed; returns the declaration's first line.
  int AddDeclaration(TCodeItem* Item, int InsPos, TStrings* Prolog);
  // The visibilities of the unit's part that a type of visibility Vis goes to: the interface
  // part (everything but private) or the implementation part (private).
  static TVisibilities SamePublicity(TVisibility Vis);
  // Wraps BodyStr in "begin" and "end;" (not for forward or external routines), then
  // AddProcImplementationEx.
  int AddProcImplementation(TProcItem* Proc, int InsPos, const QString& BodyStr, TStrings* Prolog);
  // Writes the implementation heading and the full body; returns the heading's first line.
  int AddProcImplementationEx(TProcItem* Proc, int InsPos, const QString& FullBodyStr, TStrings* Prolog);
  // Makes Impl an implementation heading of Decl in the model (no text change): no default
  // values, no calling convention, no hint directives, only pdExternal, pdDelayed and pdInline
  // as they stood on Impl.
  static void UpdateProcImplDeclaration(TProcItem* Decl, TProcItem* Impl);
  // --- declaration and implementation pairs ---
  // Removes the routine's implementation, then its declaration, each with its prolog. Refuses
  // an item that is neither part of a pair and a pair whose parts overlap.
  void DeleteProc(TProcData* Item);
  // Rewrites the heading lines of Item from the model. Code before the item on its first line
  // and what follows the heading's end on its last line (not for types) stay; the comments of
  // the old heading lines go behind the new heading. An item without a line cannot be edited.
  void ReplaceHeader(TCodeItem* Item);
  // After a rename: the heading gets the item's new name in place of the name token OldName,
  // and nothing else changes (its line breaks, layout, comments and directives stay). A heading
  // whose name token is not found, or a rename that changes the generic parameters, is
  // rewritten (ReplaceHeader), unless NameOnly says that it too gets only the new name (a
  // field, whose declaration may hold a type over several lines that the model does not write).
  void ReplaceHeaderName(TCodeItem* Item, const QString& OldName, bool NameOnly = false);
  // Copies the signature of the implementation P to its declaration and rewrites that heading
  // (the declaration keeps its name, calling convention and other directives).
  void UpdateDeclFromImpl(TProcItem* P);
  // Makes P's implementation a heading of the declaration P and rewrites it.
  void UpdateImplFromDecl(TProcItem* P);
  // Edits a global routine in the procedure dialog and writes the changes to both parts:
  // headings, a declaration that moves between the sections or goes, a body for a routine
  // that is no longer external. Refuses an item that is neither part of a pair.
  void EditProc(TProcData* Item);
  // Gives the routine (its declaration when it has one) the new name in both headings, then
  // ProcRenamed.
  void RenameProc(TProcData* Proc, const QString& OldName, const QString& NewName);
  // Offers to replace the old identifier in the whole module (the rename-scope dialog), unless
  // the names are equal, the old name ends in a digit or no longer occurs in the module.
  void ProcRenamed(TProcData* Proc, const QString& OldName, const QString& NewName);
  // Whether an identifier token equal to FormerName (without case) occurs in the code lines;
  // comments and strings count as text (needs a batch).
  bool ModuleContainsIdentifier(const QString& FormerName);
  // The same once a rename has changed the first occurrence in each line range of Headings
  // (the name tokens of the headings it renames; needs a batch).
  // Lines, when given, are the lines that may hold it (in order), the others are not read.
  bool ModuleContainsIdentifierBesides(const QString& FormerName, const std::vector<std::pair<int, int>>& Headings,
                                       const std::vector<int>* Lines = nullptr);

  // A rename asks the scope questions of its ripple before its first write, so that the host
  // sees no pause of the command between its writes: the whole rename is one undo step.
  struct TAskedRenameScope {
    TCodeItemKind Kind = ckNone;
    QString FormerName;
    QString NewName;
    bool Yes = false;
    TPascalMemberRenameScope Scope = mrsNone;
    bool PlainText = false;
    bool IncludeProlog = false;
  };
  // Asks Data's question now (inside a batch) and keeps the answer for the ripple.
  void AskRenameScopeFirst(TRenameScopeData& Data);
  // The answer asked before for the ripple of that rename, taken out of the kept ones; False
  // when none was asked.
  bool TakeAskedRenameScope(TCodeItemKind Kind, const QString& FormerName, const QString& NewName,
                            TAskedRenameScope& Answer);
  // Drops the kept answers (at the end of a rename).
  void ClearAskedRenameScopes() { FAskedRenameScopes.clear(); }
  // The question ProcRenamed would ask after renaming Proc, asked now (needs a batch).
  void AskProcRenameScopeFirst(TProcData* Proc, const QString& OldName, const QString& NewName);
  // Rewrites the heading of the method's implementation (the method itself without one), then
  // that of its declaration when it has a line (needs a batch).
  void ReplaceMethodHeaders(TMethodItem* M);

  // --- renamed parameters and identifiers in a routine ---
  // When the renames are confirmed: each old=new pair is replaced in the code of Proc and in
  // the prologs of Code (those only with the rename option IncludeProlog).
  void HandleRenamedParameters(TDictionary* RenamedParams, TProcItem* Proc, TCodeItem* Code);
  // Each old=new pair replaced in Text.
  void HandleRenamedParameters(TDictionary* RenamedParams, QString& Text);
  // In the lines after the implementation's heading up to its body end line.
  void ReplaceIdentInProcCode(TProcItem* Item, const QString& OldName, const QString& NewName, bool PlainText);
  // In the item's prolog lines; for a routine also in its implementation's.
  void ReplaceIdentInProlog(TCodeItem* Item, const QString& OldName, const QString& NewName, bool PlainText);
  // ReplaceIdentInProlog with the rename options, when they include prologs.
  void ReplaceIdentInPrologDef(TCodeItem* Item, const QString& OldName, const QString& NewName);
  // The parameter detector over the code lines, the module, Container and ProcImpl.
  virtual std::unique_ptr<TCustomPascalParamDetector> CreateParamDetectorInstance(TCodeItem* Container,
                                                                                   TProcItem* ProcImpl);

  // --- local declarations of an implementation ---
  // The add-local-variable command: the dialog proposes the variable the statement at the
  // cursor suggests; the variable goes into the var section or inline before the cursor line.
  // Outside a routine body: EKvToolsException.
  void AddLocalVar() override;
  // Writes one variable into the routine's var section, without dialog (needs a batch).
  void AddLocalVarDeclaration(TProcItem* ProcImpl, const QString& VarName, const QString& VarType);
  // Adds the declaration lines to the local section of that kind, creating the section.
  void AddToLocalSection(TProcItem* Proc, TCodeSectionKind SectionKind, const QString& Declaration);
  // Where lines of a local section go: after the section's last declaration, or (a section
  // needed) under the heading for const, before "begin" otherwise (needs a batch).
  void GetLocalSectionInsPos(TProcItem* Item, TCodeSectionKind SectionKind, int& InsPos, bool& NeedsSection);
  virtual void GetLocalVarInsPos(TProcItem* Proc, const QString& VarName, const QString& TypeName, int& InsPos,
                                 bool& NeedsSection);
  // A copy of the routine with its local declarations parsed from the code lines (needs a batch).
  std::unique_ptr<TProcItem> CreateLocalRefreshedStub(TProcItem* Proc);
  // Parses the local declarations of the implementation Proc from the code lines into it and
  // marks it analysed; nothing for a routine already marked (needs a batch).
  void RefreshLocalCode(TProcItem* Proc);
  // Name and type of a new local from the statement at the cursor; errors are swallowed.
  virtual void DetectLocalVarSignature(TLocalVarData& Data);
  // The local-variable dialog; a name already local asks whether to add it anyway.
  bool EditNewProcVar(TProcItem* Proc, TLocalVarData& Data);
  // Adds name=type of each local variable (the first type of a name twice) (needs a batch).
  void ExtractVarNames(TProcItem* Proc, TDictionary* VarNames);
  // Value names a local variable or parameter of Proc (without case).
  bool IsLocalIdent(TProcItem* Proc, const QString& Value);

  // --- renaming locals and parameters, the parameter wizard ---
  // The rename-in-scope command: the identifier at the start of the selection, else the word at
  // the cursor, renamed in a scope around the item at the cursor. A word at the cursor that is
  // no identifier: EKvToolsException.
  void RenameLocalAtCurLine() override;
  // Asks for the new name and the scope (nil Scope: the module) and replaces the identifier
  // there; a parameter of a chosen routine is renamed with RenameParameter. A cancelled form
  // changes nothing.
  virtual void RenameLocal(TCodeItem* Scope, const QString& OldName);
  // Gives the parameter at Index (named OldName) the new name in the routine's headings, in its
  // code and, with IncludeProlog, in its prologs. A list with attributes is refused.
  void RenameParameter(TProcItem* Proc, int Index, const QString& OldName, const QString& NewName,
                       bool IncludeProlog, bool PlainText);
  // The parameter wizard, adding a parameter to the routine at the cursor or renaming one of
  // Member's (the routine at the cursor when nil); outside a routine: EKvToolsException.
  void AddParameter() override;
  void RenameParam(TCodeItem* Member);
  void RenameParamAtCurLine();
  // Writes the wizard's parameters to the routine and its implementation and replaces the
  // renamed parameters in its code and prologs.
  void HandleParamWizardResult(TParamWizardData& Data, TProcItem* Proc) override;
  // The new parameter's type from the assignment at the cursor, else from its name; errors
  // are swallowed.
  void DetectNewParamSignature(TParamWizardData& Data) override;
  // Replaces the identifier in the class's method implementations, the last one first (needs
  // a batch); DoAccept, when given, decides each occurrence.
  void RenameIdentInClassMethods(TClassItem* C, const QString& OldName, const QString& NewName, bool IncludeProlog,
                                 bool PlainText, const TReplaceAcceptEvent& DoAccept = nullptr);

  // --- the code at the cursor ---
  // Fills parameters, return type and name of a new routine from the call or assignment at
  // the cursor (needs a batch); detection errors are swallowed.
  void DetectMethodSignature(TProcItem* Proc);
  // The routine at the cursor in ProcImpl (nil when the item there is none); True when it is
  // an implementation (no implementation link) and the cursor line lies in its body. No cursor:
  // the silent abort.
  bool GetImplementationAtCursor(int& LineNumber, int& Column, TProcItem*& ProcImpl);
  // The body lines of the routine at the cursor (its implementation for a declaration).
  bool GetMethodBodyExtent(TRect& R) override;
  // The type names a new entity refers to: ancestors and interfaces of a class-like type,
  // parameter and return types of routines and procedural types, index parameter and data
  // types of members. A parameter list that cannot be parsed adds nothing.
  void GetReferencedTypes(TCodeItem* X, TStrings* Types);
  // The module cache's modules declaring the type; with several, the one the interface uses
  // clause names last, else the implementation's, else the first found.
  bool LocateModuleContainingRefTypeName(const QString& RefTypeName, TCodeItems Kinds,
                                         QString& ModuleFileName) override;

  // --- uses clauses ---
  // Adds the units of the comma-separated list (trimmed; duplicates, empty entries and the
  // module's own unit dropped) to the interface (IsPublic, units only) or implementation
  // clause, creating the clause when there is none; returns the clause's end line, or -1 when
  // nothing was added.
  int AddToUsesClause(bool IsPublic, const QString& ModuleList, bool UseEditResult);
  // With the option AutoCompleteUsedUnits: adds the units of the module cache that declare
  // the type names, unless the clause is read-only or already names one of them.
  void AutoCompleteUsedUnits(TStrings* Types, bool IsPublic);
  // Runs the formatter on the clause when the project asks for automatic formatting (never on
  // a clause holding a compiler directive; skipped when no formatter is available).
  void AutoNormalizeUsesClause(TUsesClause* Target);
  // The use-unit command: asks for units and the target clause, then adds them.
  void UseModule(TCodeItem* Parent) override;
  // The module's interface (IsPublic) or implementation uses clause with a line; nil when none.
  TUsesClause* FindUsesClause(bool IsPublic);
  // Deletes the clause's lines (DoDeleteItem).
  void DeleteUsesClause(TUsesClause* UC);
  // Moves the unit at the cursor to the other clause of the unit.
  void MoveUsesClause(TUsesClause* Item, bool MoveDown);
  // Removes the module's own unit name from the list.
  void RemoveCurrentUnit(TStringList* Modules);
  // Removes the units that now stand in the interface clause from the implementation clause,
  // as the option RemoveModuleFromImplUses says (needs a batch).
  void RemoveModulesFromImplementationUses(TStrings* Modules);
  // With the option AutoCompleteUsedUnits: completes the uses clause for one type name, or for
  // the types the item refers to.
  void CheckReferencedType(const QString& TypeName, bool IsPublic);
  void CheckReferencedTypes(TCodeItem* X, bool IsPublic);

  // The prolog editor of an item being added or edited: the base one here.
  virtual std::unique_ptr<IPrologEditor> CreatePrologEditor(TCodeItem* Item);

  // --- generated text ---
  // The default statements of a new routine: empty for a procedure or method, "Result := ;"
  // for a function or operator; with AddToDoItem, the TODO item first.
  QString DefaultProcBody(const TProcData* Proc) const;
  // BodyStr after the TODO item of Location (alone when BodyStr is empty) when AddToDoItem
  // is on; else BodyStr.
  QString FormatBodyStr(const QString& BodyStr, const QString& Location) const;

  // --- default insertion positions (the index of the line new lines go before) ---
  // Each one needs an open batch. A unit (or unknown module) whose implementation line is
  // missing refuses the positions that lie in its implementation section with
  // EKvToolsException "The unit has no implementation section"; every position lies within
  // 0 .. the number of code lines.
  int DefDeclInsPos(TCodeItem* Scope, bool IsPublic);
  int DefImplInsPos(TCodeItem* Scope);
  int DefNonContainerTypeInsPos(TCodeItem* Item);
  int DefUsesInsPos(bool IsPublic);
  // The line of the form-file resource directive; -1 when the unit binds none.
  int GetDFMLineNr() const;

  // Whether the implementation holds anything but an empty "begin" "end;" (needs a batch).
  bool ProcContainsCode(const TProcItem* Proc);

  // Called after a new routine implementation was written at InsPos; nothing here.
  virtual void ProcedureImplementationAdded(int InsPos);
  // The rename scope offered after a routine was renamed.
  virtual TDefaultRenameScope DefaultProcRenameScope() const { return rsModule; }

  // --- navigation, explaining variable and statement wizards ---
  // Moves the cursor between the parts of the code that belong together (TPascalNavigator).
  void NavigateItem(bool Down) override;
  // Assigns the selected expression to a new variable before its statement and uses the
  // variable in its place (TPascalExplainingVarRefactoring).
  void AddExplainingVar() override;
  // "TryFinallyWizard" and "BlockWizard" (without case) fill the template here; other names
  // go to the base.
  bool HandleSurroundWizard(const QString& Wizard, TStrings* Context, struct TSurroundTemplateData& TemplateData,
                            const TRect& Selection) override;
  // "begin" and "end;" ("end" before an "else"), the selection indented one level when it
  // stands at the indentation of the line above it.
  bool HandleDefaultBlockWizard(const TRect& Selection, struct TSurroundTemplateData& TemplateData);
  // The try-finally wizard over the code lines and the selection; cancelled: the silent abort.
  bool HandleTryFinallyWizard(const TRect& Selection, struct TSurroundTemplateData& TemplateData);
  // Grows the selection to the enclosing bracketed expression (the parentheses wizard).
  void RunParenthesesSelectionWizard() override;
  // TypeName unless the detector takes it for a default type: then the type the local-variable
  // look-up lists for Name, else the one Name's Hungarian prefix gives.
  static void ProposeTypeByName(const TCustomPascalParamDetector& Detector, const QString& Name, QString& TypeName);

  // --- item dispatch, rearranging and visibility ---
  // Global routines, uses clauses and record variant sections go to their Pascal operations;
  // anything else to the inherited ones.
  void DeleteItem(TCodeItem* Item) override;
  void EditItem(TCodeItem* Item) override;
  void RenameItem(TCodeItem* Item, const QString& OldName, const QString& NewName) override;
  // Refuses (EKvToolsException) a new name that is no identifier or is a reserved word: the
  // names of a grouped field each, a type's generic parameters too.
  static void CheckNewItemName(const TCodeItem* Item, const QString& NewName);
  // False for enumerations and their values.
  bool AllowRename(TCodeItem* Item) override;
  // On a uses clause the unit at the cursor goes to the other clause.
  void MoveItemUpAtCurLine() override;
  void MoveItemDownAtCurLine() override;
  // Moves global routines between the interface and the implementation section.
  void ChangeVisibility(TCodeItem* Parent, TList* Items, TVisibility Visibility) override;
  void DefaultSortSelectedMembers() override;
  // Rewrites the declarations (reInterface) and implementations (reImplementation) of
  // Parent in the order of the lists; items inside regions stay where they are.
  void RearrangeItems(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions RearrangeOptions);
  // Appends Comment to each listed line of the code (lines outside it are skipped).
  void MarkUnlocalized(const TIntList& LineNumbers, const QString& Comment);

  // --- copy and paste of global routines, types and uses clauses ---
  // Writes the copy buffer of the items (or the parent's default members) to Output.
  void InternalCopyItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TTextStream& Output) override;
  // Parent's children of kind ckProcedure that have a line.
  static void CollectDefaultModuleCopyMembers(TCodeItem* Parent, TList& List);
  // Only nested routines: they stay as nested routines (Mask cimNestedProcedures), the
  // outermost selected ones only. Otherwise each nested routine gives way to its outermost
  // enclosing routine.
  static void NormalizeNestedProcs(TList* List, TCodeItemMask& Mask);
  void PrepareCutItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Selection) override;
  void PrepareMultipleDelete(TList* Selection) override;
  void CutDeleteItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Items) override;
  // Routes a copy buffer by its mask and the target.
  void InternalPasteItemsFromStrings(TCodeItem* Parent, TCodeItem* Container, TStrings& Strings,
                                     TPastePrototypeSettings* PrototypeOptions) override;
  // Global routines and uses clauses of the buffer into the module (needs a batch).
  virtual void PasteEntitiesInModule(TStrings& Source, bool SourceNested);
  // "Nothing found to insert" when the buffer module has no child of those kinds.
  static void CheckHasEntitiesToPaste(TModuleItem* ImportModule, TCodeItems Kinds);
  // The buffer's public routines at the default declaration position, then the others at
  // the default implementation position; True when anything was written.
  bool InsertPastedProcedures(TModuleItem* Parent, TStrings& Source);
  // Adds the units of each buffer uses clause to the matching clause; True when any was added.
  bool InsertPastedUsesClauses(TModuleItem* BufferModule);
  // The methods of the buffer's first class-like type as global procedures (needs a batch).
  void PasteMethodsAsProcs(TModuleItem* M, TStrings& Strings);
  // The buffer lines as nested routines of Proc, before its "begin" (needs a batch).
  void PasteNestedProcs(TCodeItem* Container, TProcItem* Proc, TStrings& Strings);
  // Routines as methods of a class: the class member editor's.
  virtual void PasteProcsAsMethods(TClassItem* C, TStrings& Strings, bool SrcNested);
  // The class members of a type declared in another file, as a copy buffer.
  void GetRefTypeAsCode(const QString& ModuleFileName, const QString& RefTypeName, TCodeItems Kinds,
                        TStrings* Buffer) override;

private:
  std::vector<TAskedRenameScope> FAskedRenameScopes;
  // The var line (with "var" when needed) and the initializer after "begin" (needs a batch).
  void WriteLocalVar(TProcItem* ProcImpl, const TLocalVarData& Data, int Indention);
  // Badly formatted or holding a compiler directive: automatic completion leaves it alone.
  static bool UsesClauseReadOnly(const TUsesClause* Clause);
  // Reports a line in the message view for the module and brings the view up.
  void ReportMessage(const QString& Text, int Line);
  // The rename options of the editor's options; their defaults when it has none.
  const TRedivedErivivoOptions& RenameOptions() const;
  // "begin", the body lines indented by BlockIndention (blank ones left as they are), "end;".
  QStringList BeginEndBlock(const QString& BodyStr) const;

public:
  // Raises "The unit has no implementation section" when the module is a unit or unknown
  // module without implementation line.
  void RequireImplementationSection() const;

private:
  // Value clamped to 0 .. the number of code lines.
  int ClampToCode(int Value) const;
  // The line after the form-file directive, or 0 when the unit binds none.
  int BelowDFMLine() const;
};

// For a declaration: the item and its implementation; for an implementation: its declaration
// and the item; False for any other item. Either result may be nil.
bool FindProcDeclImplPair(TProcData* Item, TProcData*& Decl, TProcData*& Impl);

// Name with its generic type parameters in call form ("Max<T, U>" for "Max<T: class; U>");
// a name without parameters unchanged.
QString NormalizeGenericName(const QString& Value);
// The item's normalised name preceded by those of its enclosing variables, namespaces,
// enumerations and class-like types ("TList<T>.TEnumerator.MoveNext").
QString GetNormalizedFullNamePath(const TCodeItem* Item);

// The sort procedure that orders the implementations like their declarations: only
// reImplementation; routines without a declaration leave the list.
bool SortImplementationLikeInterfaceProc(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options);
// Two routines by the line of their declarations; equal lines by name.
int CompareProcOnDeclarationLineNr(void* Item1, void* Item2);

// The module editor's Pascal operations, or the null Pascal editor (never nil).
IPascalModuleEditor* PascalModuleEditor(TModuleEditor* ModuleEditor);

// The base of the Pascal tools: its editor as a TPascalModuleEditor.
class TPascalEditorTool : public TModuleEditorTool {
public:
  using TModuleEditorTool::TModuleEditorTool;
  // Raises EInvalidCast when the tool's editor is of another class.
  TPascalModuleEditor* PascalEditor() const;
  bool GetImplementationAtCursor(int& LineNumber, int& Column, TProcItem*& ProcImpl) const {
    return PascalEditor()->GetImplementationAtCursor(LineNumber, Column, ProcImpl);
  }
};

// The base of the module editor wizards that need Pascal operations.
class TPascalEditorWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  // Raises EInvalidCast when the wizard's editor is of another class.
  TPascalModuleEditor* PascalEditor() const;
  bool GetImplementationAtCursor(int& LineNumber, int& Column, TProcItem*& ProcImpl) const {
    return PascalEditor()->GetImplementationAtCursor(LineNumber, Column, ProcImpl);
  }
  // Writes one variable into the routine's var section (needs the editor's batch).
  void AddLocalVarDeclaration(TProcItem* ProcImpl, const QString& VarName, const QString& VarType) const {
    PascalEditor()->AddLocalVarDeclaration(ProcImpl, VarName, VarType);
  }
};

// Start-up (after InitModuleEditors): the Pascal options class becomes the one
// TModuleEditorOptions::Instance(lanPascal) makes. Shutdown takes it back out.
void InitializePascalEditors();
void FinalizePascalEditors();

}  // namespace kyx
