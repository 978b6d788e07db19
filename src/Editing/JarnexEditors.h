// The class member editor: the Pascal module editor that works on the members of class-like
// types. It adds fields and methods (with their implementations and bodies), knows where a
// new member, implementation or class goes, and writes the visibility and code sections a
// new member needs. Its operations live in one source file per group
// (JarnexEditors.cpp: construction, fields, methods and bodies; JarnexEditors.Positions.cpp:
// insertion positions and class sections; JarnexEditors.Properties.cpp: properties, events,
// indexers, resolution clauses and the access members they bring).
#pragma once

#include "Editing/PascalEditors.h"
#include "Engine/CodeItems.h"

#include <QString>

#include <functional>

namespace kyx {

class TClassItem;
class TEventInfoItem;
class TFieldItem;
class TPascalPropertyEditLinks;
class TPropertyItem;
class TResClauseItem;
class TStringList;
class TMethodImplItem;
class TMethodItem;
class TMethodInfoItem;

using TCodeSectionKinds = TSet<TCodeSectionKind, 9>;

// The rename options of the class member editor; one process-wide object.
class TKyxRedivedErivivoOptions : public TRedivedErivivoOptions {
public:
  const char* ClassName() const override { return "TKyxRedivedErivivoOptions"; }
};

// The global rename options, made on the first call; freed by FinalizeJarnexEditors and
// ResetKyxRedivedErivivoOptions.
TKyxRedivedErivivoOptions* KyxRedivedErivivoOptions();
void ResetKyxRedivedErivivoOptions();

// The editing options of Pascal modules once the class member editor is started.
class TKyxPascalEditorOptions : public TPascalEditorOptions {
public:
  const char* ClassName() const override { return "TKyxPascalEditorOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
  TRedivedErivivoOptions* GetRedivedErivivoOptions() override { return KyxRedivedErivivoOptions(); }

  // Whether a class pasted into a module brings its own "type" keyword.
  bool PasteClassInsertsType() const { return FPasteClassInsertsType; }
  void SetPasteClassInsertsType(bool Value) { FPasteClassInsertsType = Value; }

private:
  bool FPasteClassInsertsType = true;
};

class TJarnexEditor : public TPascalModuleEditor {
public:
  TJarnexEditor(TModuleItem* AModule, TEditSynchronizer* ASynchronizer);
  ~TJarnexEditor() override;

  // The visibility proposed for the next new event.
  TVisibility EventVisibility() const { return FEventVisibility; }
  void SetEventVisibility(TVisibility Value) { FEventVisibility = Value; }

  // --- construction, fields, methods, bodies ---
  // Fields, methods, properties, events and resolution clauses; any other kind is not
  // implemented.
  void AddMember(TClassItem* C, TCodeItemKind Kind, const QString& DefName) override;
  // The field dialog, then the declaration (in the section its kind needs). False: cancelled.
  bool AddField(TClassItem* C, const QString& DefName);
  // The method dialog, then the declaration and, when the method has one, its implementation
  // with the bookmark on its first statement line. False: cancelled.
  bool AddMethod(TClassItem* C, const QString& DefName, TDelegateItem* Delegate);
  // AddMethodImplEx without a prolog, wrapping BodyStr in "begin" and "end;".
  int AddMethodImpl(TClassItem* C, TMethodItem* M, bool Link, int InsPos, const QString& BodyStr);
  // Writes M's implementation (InsPos -1: DefMethodImplInsPos) and returns its heading line.
  // With Link, M and the new implementation know each other.
  int AddMethodImplEx(TClassItem* C, TMethodItem* M, bool Link, int InsPos, TStrings* Prolog, bool FullBody,
                      const QString& BodyStr);
  // Writes the constructor and destructor code the creational wizard asked for: new
  // constructor/destructor declarations with implementations, or the code inserted into the
  // existing target implementations. The data must name its base class.
  void HandleCreationalWizard(TCreationalWizardData& WizardData) override;
  // The body text of a new implementation of M.
  QString DefaultMethodBody(TMethodItem* M);
  // The bare default statements of M: the inherited call or the result assignment.
  QString GetDefaultMethodBody(TMethodItem* M) const;
  // The statements of M's implementation snippet, then the TODO line when M asks for it.
  QString GetMethodInfoBody(TMethodInfoItem* M);
  // Adds the named "method-implementation" snippet to the implementation of every method of
  // the selection (the last first).
  void AddImplementationSnippet(TList* Selection, const QString& SnippetName);
  void AddSnippetToMethodImplementation(TMethodItem* Method, const QString& SnippetName);
  // Marks the other methods of M's class named like M as overload and rewrites their headings.
  void MarkExistingMethodsOverload(TMethodItem* M);
  void MarkMethodsOverload(TList* List);
  // The implementation of a method of C holding the cursor, or nil.
  TCodeItem* MethodImplAtCurLine(TClassItem* C);
  // The visibility of the part of C's declaration holding the cursor, else Default.
  TVisibility GetNewMemberVisibility(TClassItem* C, TVisibility Default);
  // The name for a new member of C: DefName (the selected text when empty), AltName for the
  // class's own name or an invalid one, made unique among C's children.
  QString CheckDefMemberName(QString& DefName, TClassItem* C, const QString& AltName);
  // Name and type of a new field from the assignment at the cursor; never fails.
  void DetectFieldSignature(TFieldItem* Field, QString DefName);

  // --- insertion positions and class sections (need an open batch; some write a section) ---
  int DefFieldInsPos(TClassItem* C, TFieldItem* F);
  int DefFieldInsPosSign(TClassItem* C, TFieldKind Kind, const QString& Name, TVisibility Vis);
  int DefMethodInsPos(TClassItem* C, TMethodItem* M);
  int DefMethodInsPosSign(TClassItem* C, TVisibility Vis, TMethodKind Kind, const QString& Name);
  int DefMethodImplInsPos(TClassItem* C, TMethodItem* M);
  int DefPropertyInsPos(TClassItem* C, TCodeItem* P);
  // Kind ckEvent places an event, any other kind a property.
  int DefPropertyInsPosSign(TClassItem* C, TVisibility Vis, TCodeItemKind Kind, const QString& Name);
  int DefResClauseInsPos(TClassItem* C, TCodeItem* R);
  int DefResClauseInsPosOnVis(TClassItem* C, TVisibility Vis);
  int DefClassInsPos(TClassItem* C);
  // The line for a new forward declaration, or -1 when the module has no place for one.
  int DefClassForwardDeclInsPos();
  static int CompareMethodInsPos(TMethodKind Kind1, TMethodKind Kind2, const QString& Name1, const QString& Name2);
  // The first class of the module, in line order, that descends from C; nil when none.
  TClassItem* FindAncestorInsPos(TClassItem* C);
  TCodeItem* FindLastCodeSection(TCodeItem* Parent, TCodeSectionKinds Kinds, TVisibilities Visibilities);
  // Writes a section keyword line at InsPos and returns its item (a child of C).
  TCodeItem* InsertSection(TClassItem* C, int InsPos, TVisibility Vis, TCodeSectionKind SectionKind);
  // Writes a visibility keyword line in visibility order; nil when Vis cannot be written.
  TCodeItem* InsertVisibility(TClassItem* C, TVisibility Vis);
  int GetMemberIndention(TClassItem* C);
  // A class in short form ("TA = class(TB);") gets its closing line.
  void NormalizeClass(TClassItem* C);

  // --- properties, events, indexers, resolution clauses ---
  // Each runs its dialog, then writes the access members the new entity needs (getter, setter,
  // state field, dispatch method, implementing method) before the entity itself. False:
  // cancelled.
  bool AddProperty(TClassItem* C, const QString& DefName);
  bool AddEvent(TClassItem* C, const QString& DefName, TDelegateItem* Delegate);
  // A default array property "Items[Index: Integer]" from the indexer template the user picks;
  // refused in classifiers without implementations and in helpers.
  void AddIndexer(TClassItem* C);
  void AddIndexerAtCurLine();
  bool AddResClause(TClassItem* C);
  // The type of a new property from the assignment at the cursor; never fails.
  void DetectPropertySignature(TPropertyItem* P);
  // Access kinds, snippets, state field and visibilities of a new property of C.
  void AssignNewPropDefaults(TClassItem* C, TPascalPropertyEditLinks* Links);
  // The getter, setter and state field of P under C (need an open batch); nothing when C has
  // one already. CreateReadMethod returns the new getter, or nil. FullBodySnippet: the
  // snippet holds the whole body with "begin" and "end;".
  TMethodItem* CreateReadMethod(TClassItem* C, TPropertyItem* P, bool FullBodySnippet);
  void CreateWriteMethod(TClassItem* C, TPropertyItem* P, bool FullBodySnippet);
  void CreateStateField(TClassItem* C, TPropertyItem* P);
  // The member snippet macros plus the property's names.
  std::unique_ptr<TStringList> CreatePropertySnippetMacros(TPropertyItem* P);
  TVisibility GetAccessMethodVisibility(TPropertyItem* P, bool AsReadMethod);
  // The method that fires a new event (need an open batch), when the event asks for one.
  void CreateEventDispatchMethod(TClassItem* C, TEventInfoItem* Event);
  // Offers to write the method a resolution clause names when C has none (needs an open batch).
  void FixupMRCImpMethod(TClassItem* C, TResClauseItem* R);
  // Bring an access method or the state field in line with property P (model only; the caller
  // writes the text). An indexer's other overloads are marked in the source.
  void UpdateReadMethodDecl(TPropertyItem* P, TMethodItem* M);
  void UpdateWriteMethodDecl(TPropertyItem* P, TMethodItem* M);
  void UpdatePropSetMethodDecl(TPropertyItem* P, TMethodItem* M);
  void UpdateStateFieldDecl(TPropertyItem* P, TFieldItem* F);
  void UpdateStaticPropMethod(TPropertyItem* P, TMethodItem* M);
  void UpdateAccessOverload(TMethodItem* M, TPropertyItem* P);
  // fkStatic for a class property, else fkInstance.
  static TFieldKind PropertyFieldKind(const TPropertyItem* P);

private:
  TVisibility FEventVisibility;

  // AddMethodImplEx's work: the new implementation item (a child of the module).
  TMethodImplItem* WriteMethodImpl(TClassItem* C, TMethodItem* M, bool Link, int InsPos, TStrings* Prolog,
                                   bool FullBody, const QString& BodyStr);
  // The line after the last member of the run ending at Last that sorts at or before the new
  // member, or the run's first start line (InsertMembersSorted); else After(Last).
  int SortedWalk(TClassItem* C, TCodeItem* Last, const std::function<bool(TCodeItem*)>& InGroup,
                 const std::function<int(TCodeItem*)>& CompareNew, const std::function<int(TCodeItem*)>& After);
  // Inserts the lines of Text, indented by BlockIndention (blank lines as they are), before Line.
  void InsertBlockLines(const QString& Text, int Line);
  // A new constructor or destructor under C copying Source's declaration (nil: none), with its
  // declaration and, when it needs one, its implementation with Body; freed again on failure.
  void WriteCreationalMethod(TClassItem* C, TMethodItem* Source, TMethodKind Kind, const QString& Name,
                             const std::function<QString(TMethodItem*)>& Body);
  // Places a new section or visibility item (a child of its class) at InsPos and writes its
  // keyword line there.
  void WriteKeywordLine(TCodeItem* Item, int InsPos, int Indention);
  // The default section rule of a field at Line.
  int FieldSectionRule(TClassItem* C, int Line, TFieldKind Kind, TVisibility Vis);
  // CreateReadMethod and CreateWriteMethod: the accessor and its implementation.
  TMethodItem* CreateAccessMethod(TClassItem* C, TPropertyItem* P, bool FullBodySnippet, bool AsReadMethod);
  // Getter, setter and state field as P's links ask for them.
  void CreateAccessMembers(TClassItem* C, TPropertyItem* P);

};

// The class member editor of the editor, or nil.
TJarnexEditor* JarnexEditor(TModuleEditor* Editor);

// Start-up (after InitializePascalEditors): the Pascal options class becomes
// TKyxPascalEditorOptions. Shutdown restores TPascalEditorOptions and frees the rename options.
void InitializeJarnexEditors();
void FinalizeJarnexEditors();

}  // namespace kyx
