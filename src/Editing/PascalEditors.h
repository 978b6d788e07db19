// The Pascal layer of the module editor family: everything that depends on the layout of a
// Pascal unit (global routines with their declaration and implementation, the default
// insertion positions of a unit), its capability interface with the null object and getter,
// the Pascal options class, and the bases of the Pascal tools and wizards.
#pragma once

#include "Editing/ModuleEditors.h"

#include <QString>

namespace kyx {

class TDelegateItem;
class TProcData;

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
  virtual void Rearrange(TCodeItem* Parent, bool SortProc) = 0;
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
  void Rearrange(TCodeItem*, bool) override { NotImplemented(); }
  void SyncImplDecl() override { NotImplemented(); }
};

// The editing options of Pascal modules; registered for lanPascal while the library is loaded.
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
  void Rearrange(TCodeItem* Parent, bool SortProc) override;
  void SyncImplDecl() override;

  // --- writing routines (AddDeclaration and AddProcImplementationEx need an open batch) ---
  // Writes Item's wrapped declaration at InsPos with its prolog, blank lines and a "type"
  // keyword where needed; returns the declaration's first line.
  int AddDeclaration(TCodeItem* Item, int InsPos, TStrings* Prolog);
  // Wraps BodyStr in "begin" and "end;" (not for forward or external routines), then
  // AddProcImplementationEx.
  int AddProcImplementation(TProcItem* Proc, int InsPos, const QString& BodyStr, TStrings* Prolog);
  // Writes the implementation heading and the full body; returns the heading's first line.
  int AddProcImplementationEx(TProcItem* Proc, int InsPos, const QString& FullBodyStr, TStrings* Prolog);
  // Makes Impl an implementation heading of Decl in the model (no text change): no calling
  // convention, no hint directives, only pdExternal and pdDelayed as they stood on Impl.
  static void UpdateProcImplDeclaration(TProcItem* Decl, TProcItem* Impl);
  // --- declaration and implementation pairs ---
  // Removes the routine's implementation, then its declaration, each with its prolog. Refuses
  // an item that is neither part of a pair and a pair whose parts overlap.
  void DeleteProc(TProcData* Item);
  // Rewrites the heading lines of Item from the model; comments behind code on the old
  // heading lines are kept on the new last line. An item without a line cannot be edited.
  void ReplaceHeader(TCodeItem* Item);
  // Copies the signature of the implementation P to its declaration and rewrites that heading
  // (the declaration keeps its name, calling convention and other directives).
  void UpdateDeclFromImpl(TProcItem* P);
  // Makes P's implementation a heading of the declaration P and rewrites it.
  void UpdateImplFromDecl(TProcItem* P);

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

private:
  // Raises "The unit has no implementation section" when the module is a unit or unknown
  // module without implementation line.
  void RequireImplementationSection() const;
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

// The module editor's Pascal operations, or the null Pascal editor (never nil).
IPascalModuleEditor* PascalModuleEditor(TModuleEditor* ModuleEditor);

// The base of the Pascal tools: its editor as a TPascalModuleEditor.
class TPascalEditorTool : public TModuleEditorTool {
public:
  using TModuleEditorTool::TModuleEditorTool;
  // Raises EInvalidCast when the tool's editor is of another class.
  TPascalModuleEditor* PascalEditor() const;
};

// The base of the module editor wizards that need Pascal operations.
class TPascalEditorWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  // Raises EInvalidCast when the wizard's editor is of another class.
  TPascalModuleEditor* PascalEditor() const;
};

}  // namespace kyx
