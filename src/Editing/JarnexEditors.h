// The class member editor: the Pascal module editor that works on the members of class-like
// types. It adds fields and methods (with their implementations and bodies), knows where a
// new member, implementation or class goes, and writes the visibility and code sections a
// new member needs. Its operations live in one source file per group
// (JarnexEditors.cpp: construction, fields, methods and bodies; JarnexEditors.Positions.cpp:
// insertion positions and class sections; JarnexEditors.Properties.cpp: properties, events,
// indexers, resolution clauses and the access members they bring; JarnexEditors.Rename.cpp:
// renames and their ripple; JarnexEditors.Paste.cpp: copy, cut and paste of members and the
// helpers of the paste; JarnexEditors.PasteTypes.cpp: pasting types and routines, moving,
// unwrapping, commenting; JarnexEditors.Types.cpp: classes, forward declarations, procedural
// types, operators; JarnexEditors.Refactor.cpp: parameter and method objects, factories,
// interface support; JarnexEditors.Insight.cpp: in-place changes of selected members;
// JarnexEditors.Edit.cpp: edits through the entity dialogs; JarnexEditors.Delete.cpp: deletes;
// JarnexEditors.Convert.cpp: member conversions; JarnexEditors.Extract.cpp: extract method and
// property; JarnexEditors.Designer.cpp: form designer hooks; JarnexEditors.Prolog.cpp: prolog
// editor and default sorting). The member copy buffer's writer and paster are in
// PascalMemberCopiers.h.
#pragma once

#include "Editing/PascalEditors.h"
#include "Engine/CodeItems.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kyx {

class TClassItem;
class TDictionary;
class TEventInfoItem;
class TFieldItem;
class TPascalPropertyEditLinks;
class TPropertyItem;
class TResClauseItem;
class TStringList;
class TMethodImplItem;
class TMethodItem;
class TMethodInfoItem;
class TPropertyItem;
class TResClauseItem;

using TCodeSectionKinds = TSet<TCodeSectionKind, 9>;

// The rename options of the class member editor; one process-wide object.
class TKyxRedivedErivivoOptions : public TRedivedErivivoOptions {
public:
  const char* ClassName() const override { return "TKyxRedivedErivivoOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // --- published properties, in declaration order ---
  // Where a renamed method's old name is replaced.
  TPascalMemberRenameScope MethodRenameScope() const { return FMethodRenameScope; }
  void SetMethodRenameScope(TPascalMemberRenameScope Value) { FMethodRenameScope = Value; }
  // Where a renamed property's old name is replaced.
  TPascalMemberRenameScope PropertyRenameScope() const { return FPropertyRenameScope; }
  void SetPropertyRenameScope(TPascalMemberRenameScope Value) { FPropertyRenameScope = Value; }
  // A renamed class or type is renamed throughout the unit.
  bool RenameClassInUnit() const { return FRenameClassInUnit; }
  void SetRenameClassInUnit(bool Value) { FRenameClassInUnit = Value; }
  // A renamed field is renamed in its class's declaration and methods.
  bool RenameFieldInMethods() const { return FRenameFieldInMethods; }
  void SetRenameFieldInMethods(bool Value) { FRenameFieldInMethods = Value; }
  // A renamed state field is renamed in the property's access methods.
  bool RenameFieldInPropAccess() const { return FRenameFieldInPropAccess; }
  void SetRenameFieldInPropAccess(bool Value) { FRenameFieldInPropAccess = Value; }

private:
  TPascalMemberRenameScope FMethodRenameScope = mrsClass;
  TPascalMemberRenameScope FPropertyRenameScope = mrsClass;
  bool FRenameClassInUnit = true;
  bool FRenameFieldInMethods = true;
  bool FRenameFieldInPropAccess = true;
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

// The method type of an event as the form designer describes it: what a handler of the event
// is declared with.
struct TDesignerMethodParam {
  // The parameter's flags: mpfVar, mpfConst, mpfArray, mpfOut (any combination).
  uint8_t Flags = 0;
  QString Name;
  QString TypeName;
};
inline constexpr uint8_t mpfVar = 1;
inline constexpr uint8_t mpfConst = 2;
inline constexpr uint8_t mpfArray = 4;
inline constexpr uint8_t mpfOut = 32;
struct TDesignerMethodType {
  // 0 a procedure, 1 a function; other kinds are not handled.
  int Kind = 0;
  std::vector<TDesignerMethodParam> Params;
  // The result type of a function.
  QString ResultType;
};

// What the designer asks of a new event handler.
struct TWin32AddMethodData {
  QString MethodName;
  TDesignerMethodType TypeData;
  // The kind the declaration's position is computed for.
  TMethodKind MethodKind = mkProcedure;
  bool CallInherited = false;
  bool AddToDoItem = false;
  bool InterfaceSorted = false;
  bool ImplementationSorted = false;
};

class TJarnexEditor : public TPascalModuleEditor,
                      public IClassModuleEditor,
                      public IRefactoringModuleEditor,
                      public IEntityInsightEditor {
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
  void AddImplementationSnippet(TList* Selection, const QString& SnippetName) override;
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

  // --- form designer hooks (JarnexEditors.Designer.cpp) ---
  // Declares and implements the handler the designer asks for in the designer's class; a
  // missing class, an existing member or an unhandled method-type kind write nothing (the
  // first two are logged).
  void Win32DesignerAddMethod(const TWin32AddMethodData& Data);
  // Ripples a handler rename the designer did: asks the rename scope, class scope proposed.
  void Win32DesignerMethodRenamed(const QString& OldName, const QString& NewName);

  // --- prolog editor, default sorting, the bookmark of a new routine (JarnexEditors.Prolog.cpp) ---
  // A TKyxPrologEditor of Item.
  std::unique_ptr<IPrologEditor> CreatePrologEditor(TCodeItem* Item) override;
  // The class-like type at the cursor rearranged with the default sorting; errors reach the
  // caller.
  void DefaultSortSelectedClass() override;
  // The listed classes rearranged (the last first) in one batch; one class's error is reported
  // and the next one still sorted.
  void DefaultSortClasses(TList& ClassList) override;
  // Every top-level class-like type but records, and with IncludeModule the unit's routines.
  void DefaultSortAllClasses(bool IncludeModule) override;
  // Drops the add-method bookmark on the first statement line of the routine implementation
  // whose heading starts at InsPos.
  void ProcedureImplementationAdded(int InsPos) override;

  // --- the capability interfaces: class operations, refactorings, entity insight changes ---
  // --- in-place changes of selected members (JarnexEditors.Insight.cpp) ---
  // Moves Items (members of the class-like Parent) into the Visibility section; anything else
  // goes to the Pascal editor's.
  void ChangeVisibility(TCodeItem* Parent, TList* Items, TVisibility Visibility) override;
  // Rewrites the declaration headings of the listed items from the model, in one batch; a
  // method known only by its implementation gets a private declaration (JarnexEditors.Edit.cpp).
  void UpdateDeclarations(TList* Selection);
  // --- editing members through their dialogs (JarnexEditors.Edit.cpp) ---
  // Fields, methods (an implementation edits its declaration), properties and events,
  // resolution clauses, classes and procedural types; anything else goes to the Pascal editor's.
  void EditItem(TCodeItem* Item) override;
  // The designer's rename rule, and every unhandled type: the caller renames instead.
  bool EditInvokesRename(TCodeItem* X) override;
  // Each edit runs the item's dialog on a working copy in one batch; a cancelled dialog changes
  // nothing. A changed visibility (or field kind) moves the declaration with its prolog and the
  // comment behind its code; otherwise the heading is rewritten in place. Designer members
  // raise EKvToolsException before anything changed.
  void EditField(TFieldItem* F);
  // An event handler the designer wires (or that the restrictions protect) shows the editor and
  // ends silently. The implementation follows the declaration: written, rewritten or removed.
  void EditMethod(TMethodItem* M);
  // Also creates, updates and deletes the getter, the setter and the state field as the new
  // access specifiers ask.
  void EditProperty(TPropertyItem* P);
  // A module-level class that changes visibility moves between the interface and the
  // implementation part under a "type" of its own.
  void EditClass(TClassItem* AClass);
  void EditDelegate(TDelegateItem* D);
  void EditResClause(TResClauseItem* R);
  // The implementation (when there is one) takes the declaration; both headings are rewritten.
  void UpdateMethodDeclaration(TMethodItem* Method);
  // Removes from LocalVars every entry named like a parameter of the parameter list Params.
  static void FilterParams(TDictionary* LocalVars, const QString& Params);
  // The comments behind the code on the items' declaration lines, one per item (empty when none).
  std::vector<QString> CommentsBehindDeclarations(const std::vector<TCodeItem*>& Items);
  // Removes the declarations of Items and takes the items out of the line order. The
  // attributes in front of each declaration on its line ("[weak] FOwner: IInterface;") are
  // noted for RedeclareMember.
  void RemoveDeclarations(TList Items);
  // Writes X's declaration at InsPos with its saved Prolog and the attributes noted when it was
  // removed (on a line of their own above it), Comment behind its last line; the
  // declaration's first line.
  int RedeclareMember(TCodeItem* X, int InsPos, TStrings* Prolog, const QString& Comment);
  void AddClass(TCodeItem* Parent, TClassKind Kind, const QString& Ancestor, TStrings* Members) override;
  void AddClassAtCurLine(TClassKind Kind) override;
  void AddDelegate(TCodeItem* Parent) override;
  void AddDelegateAtCurLine() override;
  void AddDelegateFromProc(TCodeItem* Parent, TProcItem* M) override;
  void AddDelegateFromProcAtCurLine() override;
  void AddDescendantAtCurLine() override;
  // --- new class-like types (JarnexEditors.Types.cpp) ---
  // AddClass proposes the selected text as the new class's name; Ancestor is the ancestor the
  // class starts with. AddClassAtCurLine: no members, the class kind's default ancestor.
  // AddDescendantAtCurLine: a descendant of the class or interface at the cursor.
  // The class dialog, then the class: returns its heading line, or -1 when nothing was written
  // (kind clUndefined, dialog cancelled). NewClassName proposes the name (a valid identifier is
  // taken, made unique; else the kind's prefix and "Default") and returns the final name, or
  // empty after a cancel. The class always becomes a type of the module. Opens its own batch.
  // FirstUser: an item that will refer to the new class; the class goes before the type or
  // routine of the unit that holds it, so no forward declaration is needed.
  int AddClassEx(TCodeItem* Parent, TClassKind Kind, TStrings* Members, QString& NewClassName,
                 const QString& Ancestor, const TCodeItem* FirstUser = nullptr);
  // Writes the prepared class C at its place, pastes Members (the member copy format, nil:
  // none) into it and writes its forward declaration when C asks for one; returns its heading
  // line. C stays owned by the caller (it is in the module only while the paste runs).
  // FirstUser as for AddClassEx.
  int AddClassItem(std::unique_ptr<TClassItem>& C, TStrings* Members, TStrings* Prolog,
                   const TCodeItem* FirstUser = nullptr);
  // Writes C's empty declaration at InsPos ("type" first when the unit's part has no class-like
  // type yet) and returns its heading line. Needs an open batch.
  int AddClassDeclaration(TClassItem* C, int InsPos, TStrings* Prolog);
  // Writes "<indent><name> = <class kind>;" at InsPos (class kinds with forward declarations).
  void AddForwardDecl(TClassItem* C, int InsPos);
  // "end", C's hint directives the language knows (with DeprecatedInfo) and ";" at Indention.
  static QString ClassClosingLine(const TClassItem* C, int Indention, const QString& DeprecatedInfo);
  // AddDelegate: a new procedural type "TNewEvent" (made unique) with "Sender: TObject";
  // AddDelegateFromProc: one with M's signature, named "T<name>Event<type parameters>", a
  // plain function pointer for a routine and a method pointer for a method. Both run the
  // delegate dialog and write the type among the unit's procedural types.
  // AddDelegateFromProcAtCurLine refuses anything but a routine or a method at the cursor.
  // The "Create Operators" dialog (a hook), then the chosen operators C lacks, written from the
  // operator template; conversion operators are always written, the existing ones of their
  // name marked overload. None left raises EKvToolsException.
  void AddOperators(TClassItem* C) override;
  void AddIndexer(TClassItem* C) override;
  void AddIndexerAtCurLine() override { TPascalModuleEditor::AddIndexerAtCurLine(); }
  void AddInterfaceSupport(TClassItem* TargetClass, TClassItem* const AInterface) override {
    TPascalModuleEditor::AddInterfaceSupport(TargetClass, AInterface);
  }

  // --- copying, cutting and pasting members (JarnexEditors.Paste.cpp) ---
  void CopyItemAtCurLine() override { DoCutCopyItemAtLine(false); }
  void CutItemAtCurLine() override { DoCutCopyItemAtLine(true); }
  // Copies or cuts the item at the cursor; nothing there, or an item of a kind that is not
  // copied, ends silently.
  void DoCutCopyItemAtLine(bool DoCut);
  // Class members are written as the member copy buffer; every other mask goes to the Pascal
  // editor. Accepts a read-only buffer.
  void InternalCopyItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TTextStream& Output) override;
  // A class whose parent is not the module raises "Cannot cut/copy nested classes.".
  void CheckCopyNestedClass(TCodeItem* Item);
  // Nested classes raise, nested types mixed with other members raise; a selection of nested
  // types only becomes cimNameSpaceMembers. Nil does nothing.
  void CheckCopyNestedTypes(TList* Members, TCodeItemMask& Mask);
  // Pastes the members of a member copy buffer into C (needs an open batch).
  void PasteMembers(TClassItem* C, TStrings& Strings, TPastePrototypeSettings* PrototypeOptions) override;
  // The "Paste Prototype" dialog, then the paste of the clipboard at the cursor.
  void PastePrototypeAtCurLine() override;
  // Adapts a pasted method to the kind of the class it goes into.
  void PatchPastedMethod(TClassKind ClassKind, TMethodItem* Method);

  // --- pasting types and procedures, moving, unwrapping, commenting (JarnexEditors.PasteTypes.cpp) ---
  // Types, routines and uses clauses of a copy buffer into the unit: each pasted type gets a
  // name not yet used in the unit (renamed throughout the pasted text), then routines and uses
  // clauses, then the types of each section with their method implementations. With
  // SourceNested the Pascal editor's paste runs. Needs an open batch.
  void PasteEntitiesInModule(TStrings& Source, bool SourceNested) override;
  // The routines of the text as methods of C, each with its implementation (pasted body, or a
  // TODO body). Needs an open batch.
  void PasteProcsAsMethods(TClassItem* C, TStrings& Strings, bool SrcNested) override;
  // When Source holds nothing but one event type: offers an event property or a handler
  // method of it in Target; True then (also when the choice was cancelled).
  bool PasteDelegateToClass(TClassItem* Target, TModuleItem* Source);
  // When ImportModule holds nothing but one function pointer type: offers a function made from
  // it or the type itself. True: dealt with (function written, or cancelled); False: paste the
  // text as it is.
  bool PasteFunctionPointer(TModuleItem* ImportModule);
  // True when ImportModule holds exactly one entity (uses clause, routine or type) and it is an
  // event type (AsFunctionPointer false) or a function pointer type (true).
  static bool LocateSinglePastedDelegate(TModuleItem* ImportModule, bool AsFunctionPointer, TDelegateItem*& Delegate);
  // Moves stay among items of one kind (or of type kinds), one visibility and one parent; a
  // method implementation moved next to another class's asks first.
  void VerifyMoveTarget(TCodeItem* Source, TCodeItem* Target) override;
  TCodeItems UnmovableItems() const override;
  // Writes each listed item's wrapped heading on one line, keeping comments behind it.
  void UnwrapDeclarations(TList* List) override;
  // Comments out the entities (not class-like types), routines with their implementation and
  // declaration.
  void CommentEntities(TList& Entities) override;

  // --- interface support and the helpers of the member paste ---
  // Adds InterfaceName to C's interface list and rewrites C's heading, unless C lists it
  // already (compared without case). Needs an open batch.
  void InternalAddInterfaceSupport(TClassItem* C, const QString& InterfaceName);
  // With ppoOverrideVirtuals a virtual, abstract or dynamic M becomes an override; otherwise M
  // becomes an override when the nearest ancestor of C (in the module, else in the module
  // cache) declaring a method of M's name has it neither static nor message. Model only.
  void CheckMethodOverride(TClassItem* C, TMethodItem* M, TPastePrototypeSettings* PrototypeOptions);
  // With the option AutoCompleteUsedUnits: completes the uses clause for the types C's members
  // (and with IncludeClass C itself) refer to.
  void CheckTypesUsedInClass(TClassItem* C, bool IsPublic, bool IncludeClass);
  // The type names C's members (and with IncludeClass C itself) refer to, each once.
  void GetTypesUsedInClass(TCodeItem* C, bool IncludeClass, TStrings* Types);
  void ChangeClassAncestor(TClassItem* C, const QString& OldAncestor, const QString& NewAncestor) override;
  void AddFactoryMethod(TClassItem* C) override;
  void AddLocalVar() override { TPascalModuleEditor::AddLocalVar(); }
  // --- local variables (LocalVarNormalizers.cpp) ---
  // The normaliser on the listed routines; in the whole unit after "Normalize local vars in
  // entire unit?" (Cancel ends silently).
  void NormalizeLocalVars(TList* Methods) override;
  void NormalizeLocalVarsInModule() override;
  // The Pascal editor's position; inside an existing var section the sorted place of the name.
  void GetLocalVarInsPos(TProcItem* Proc, const QString& VarName, const QString& TypeName, int& InsPos,
                         bool& NeedsSection) override;
  void ConvertMember(TClassItem* BaseClass, TCodeItem* Source, TCodeItemKind TargetKind) override;
  void ConvertMemberAtCurLine(TCodeItemKind TargetKind) override {
    TPascalModuleEditor::ConvertMemberAtCurLine(TargetKind);
  }
  void ConvertMembers(TClassItem* BaseClass, TList* SourceMembers, TCodeItemKind TargetKind) override;
  void ExtractMethod() override;
  void ExtractProperty() override;
  void InsertComponentName() override;
  void IntroduceParamObject(TCodeItem* Member) override;
  void RenameParam(TCodeItem* Member) override { TPascalModuleEditor::RenameParam(Member); }
  void RenameParamAtCurLine() override { TPascalModuleEditor::RenameParamAtCurLine(); }
  void ReplaceMethodWithMethodObject(TMethodItem* M) override;
  void ChangeCallConvention(TList* Selection, TCallConvention CallConvention) override;
  void ChangeFieldKind(TList* Selection, TFieldKind FieldKind) override;
  void ChangeHintDirectives(TList* Selection, THintDirectives HintDirectives) override;
  void ChangeMethodDirectives(TList* Selection, const TMethodDirectives& Directives,
                              const TMethodDirectives& Mask) override;
  void ChangeParameters(TList* Selection, TParamWizardData* Data) override {
    TPascalModuleEditor::ChangeParameters(Selection, Data);
  }
  void ChangeTypeName(TList* Selection, const QString& TypeName) override;
  void ChangeVisibility(TList* Selection, TVisibility Visibility) override;

  // --- member conversions (JarnexEditors.Convert.cpp) ---
  // Sources and targets: routines, fields, methods, properties and events; several at once.
  TMemberConversionOptions ConversionOptions() override;
  // A designer class refuses the conversion of a component and of an event handler that is
  // wired or may not be deleted.
  void CheckConversionInDesigner(TClassItem* BaseClass, TCodeItem* Source);
  // One field-to-property dialog for all fields of the list (components and constants left
  // out), then one property per field, in one batch.
  void ConvertFieldsToProperties(TClassItem* BaseClass, TList* SourceMembers);
  // A new property for the field (which stays as its state field, renamed with the state
  // field prefix when it lacks it), with the access methods the options ask for. Needs an
  // open batch.
  TPropertyItem* ConvertFieldToProperty(TClassItem* BaseClass, TFieldItem* Field, const TFieldToPropertyOptions& Options);
  // EKvToolsException for a field whose name is no valid member name.
  void CheckFieldToPropertyName(TFieldItem* Field);
  // A function becomes the getter of a new property of its name (without the read prefix).
  void ConvertMethodToProperty(TClassItem* BaseClass, TMethodItem* Method);
  // The method pasted at unit level as a routine; the method is deleted.
  void ConvertMethodToRoutine(TMethodItem* Source);
  // A method, property or event to a field, a field, property or event to a method: a new
  // member at the place its kind and visibility take (a property's state field or getter
  // takes its place when it has one), then the source is deleted.
  void ConvertToFieldOrMethod(TClassItem* BaseClass, TCodeItem* Source, TCodeItemKind TargetKind);
  // A property about to be deleted lets go of the members the conversion keeps.
  void DetachProperty(TPropertyItem* Prop);
  // The getter of a converted property becomes the method Name, in the property's visibility.
  void TurnGetterIntoMethod(TClassItem* BaseClass, TPropertyItem* Prop, TMethodItem* Getter, const QString& Name);
  // A nested routine goes right above the unit-level routine that held it, unindented.
  void MoveNestedRoutineToUnitLevel(TProcData* Source);
  // Line without the leading Indention (or as much leading white space as it has).
  static QString WithoutIndention(const QString& Line, const QString& Indention);
  // The routine pasted into the class as a method; the routine is deleted.
  void ConvertRoutineToMethod(TClassItem* BaseClass, TProcData* Source);
  // Writes the declaration of Method again at the place of its (new) visibility and name,
  // with its prolog; the implementation's heading takes the name. Needs an open batch.
  void MoveMethodDeclaration(TClassItem* BaseClass, TMethodItem* Method);
  // Removes the property's declaration; its access members stay.
  void BreakupProperty(TPropertyItem* Prop) override;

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
  // The positions above as the class's members and sections give them; the ones above keep a
  // new declaration out of the conditional blocks of the class (OutsideClassBlocks) and an
  // implementation under the conditions of its declaration.
  int FieldInsPosInClass(TClassItem* C, TFieldKind Kind, const QString& Name, TVisibility Vis);
  int MethodInsPosInClass(TClassItem* C, TVisibility Vis, TMethodKind Kind, const QString& Name);
  int MethodImplInsPosInModule(TClassItem* C, TMethodItem* M);
  int PropertyInsPosInClass(TClassItem* C, TVisibility Vis, TCodeItemKind Kind, const QString& Name);
  int ResClauseInsPosInClass(TClassItem* C, TVisibility Vis);
  // Pos moved below every conditional block that opens inside C and holds it.
  int OutsideClassBlocks(TClassItem* C, int Pos);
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
  // A class in short form ("TA = class(TB);") gets its closing line; the last declaration of
  // its field list gets the ";" it may do without, so that another one can follow it.
  void NormalizeClass(TClassItem* C);
  // The ";" of the last declaration of C's field list (refused when directives stand around it).
  void EndLastDeclaration(TClassItem* C);
  // Whether C is a record of a unit whose Free Pascal mode keeps records plain: a "{$mode}"
  // other than delphi without "{$modeswitch advancedrecords}". Such a record takes fields
  // alone, without visibility sections (needs an open batch).
  bool IsPlainRecord(TClassItem* C);
  // Refuses Kind (a method, property, event or resolution clause) for a plain record before
  // anything is written: "Cannot add %s to %s: in the unit's mode records take fields only
  // (no {$modeswitch advancedrecords})".
  void CheckRecordTakes(TClassItem* C, TCodeItemKind Kind);
  // Method, a member of C known only by its implementation, gets a private declaration at its
  // default place; the batch's result lists it.
  void AddPrivateDeclaration(TClassItem* C, TMethodItem* Method);
  // The comments behind the code of lines First to Last, joined by blanks; empty when none.
  QString CommentsBehindCode(int First, int Last);

  // --- renaming members and the rename ripple (JarnexEditors.Rename.cpp) ---
  // Fields, methods, properties, resolution clauses, classes, procedural types and unhandled
  // types go to their renames; anything else to the Pascal editor's.
  void RenameItem(TCodeItem* Item, const QString& OldName, const QString& NewName) override;
  // Each rename runs in its own batch and leaves the renamed item's line in the edit result.
  // The names are copies: callers often pass the item's own name, which the rename changes.
  // Designer members without the designer's capability raise EKvToolsException before
  // anything changed.
  void RenameField(TFieldItem* Item, QString OldName, QString NewName);
  // One declaration of several fields ("FX, FY: Integer"): OldName is one of its names, or all
  // of them; only the names that change are rewritten and rippled. Anything else raises
  // EKvToolsException before anything changed.
  void RenameGroupedField(TFieldItem* Item, const QString& OldName, const QString& NewName);
  void RenameMethod(TMethodItem* Item, QString OldName, QString NewName);
  // Replaces a member's old name of class C throughout the unit where it means C's member
  // (its family's declarations and methods, and uses typed as the family).
  // Refuses a rename of the name Name when an include file of the unit uses it.
  void CheckNameNotInIncludeFiles(const QString& Name);
  // Refuses a member rename whose uses the unit's text cannot show for sure: methods of classes
  // that implement the member's interface, names inside with statements.
  void CheckMemberRenameFollowsUses(TCodeItem* Item, const QString& OldName);
  void RenameInClassScope(TClassItem* C, const QString& OldName, const QString& NewName, bool PlainText,
                          bool IncludeProlog);
  // Also renames the property's access methods and state field after the new name.
  void RenameProperty(TPropertyItem* Item, QString OldName, QString NewName);
  void RenameResClause(TResClauseItem* Item, QString OldName, QString NewName);
  void RenameClass(TClassItem* Item, QString OldName, QString NewName);
  void RenameDelegate(TDelegateItem* Item, QString OldName, QString NewName);
  // Renamed throughout the unit, whatever RenameClassInUnit says (the option is restored).
  void RenameUnhandledType(TCodeItem* Item, QString OldName, QString NewName);
  // The rename options: the global object here.
  virtual TKyxRedivedErivivoOptions* GetRedivedErivivoOptions();
  // From MethodRenameScope: mrsNone gives rsMethod, the others rsModule.
  TDefaultRenameScope DefaultProcRenameScope() const override;
  // Asks for the scope of a member rename (only while the unit still holds OldName) and
  // replaces the old name there; the answers are not written back to the options. A rename
  // through RenameItem asks before its first write (AskMemberRenameScopesFirst) and the
  // answer given then is taken here.
  virtual void DoMemberRenamed(TClassItem* C, TCodeItemKind MemberKind, TPascalMemberRenameScope DefaultScope,
                               const QString& OldName, const QString& NewName);
  // Whether a member rename ripples: not for scope mrsNone, equal names (exact comparison) or,
  // with RenameDefaultNames off, a default old name; otherwise DoMemberRenamed.
  void MemberRenamed(TCodeItem* Member, const QString& OldName, TPascalMemberRenameScope DefaultScope,
                     const QString& NewName);
  // Whether DoMemberRenamed asks the user; the import editor's does not.
  virtual bool AsksRenameScope() const { return true; }
  // The scope questions that the ripple of renaming Item will ask, asked now, before the
  // rename's first write (inside its batch): the questions MemberRenamed would ask for a method
  // and its overrides, for a property and for its access methods.
  void AskMemberRenameScopesFirst(TCodeItem* Item, const QString& OldName, const QString& NewName);
  // --- the ripple after a rename or an edit ---
  void MethodRenamed(TMethodItem* M, const QString& OldName, const QString& NewName);
  void PropertyRenamed(TPropertyItem* P, const QString& OldName, const QString& NewName);
  void FieldRenamed(TFieldItem* F, const QString& OldName, const QString& NewName);
  void ClassRenamed(TClassItem* C, const QString& OldName, bool ThroughDesigner, const QString& NewName);
  void TypeRenamed(const QString& OldName, const QString& NewName);
  // Gives the method implementations of the old class (and of its nested types) the new class
  // name and rewrites their headings, the last one first.
  void RenameMethods(const QString& OldClassName, const QString& NewClassName);
  // Replaces the old name in the ancestor, interface and additional ancestor lists of the
  // unit's other classes and rewrites their headings, the last one first.
  void UpdateDescendants(TClassItem* RefClass, const QString& OldName, const QString& NewName);
  // Replaces an identifier in the class's declaration, from its prolog with IncludeProlog
  // (needs a batch).
  void RenameIdentInClassInterface(TClassItem* C, const QString& OldName, bool PlainText, bool IncludeProlog,
                                   const QString& NewName, const TReplaceAcceptEvent& DoAccept = nullptr);

  // --- deleting members, classes and types (JarnexEditors.Delete.cpp) ---
  // Components and event handlers the designer manages are refused (error box, False) or
  // confirmed with their own question; anything else gets the base confirmation.
  bool ConfirmDeleteItem(TCodeItem* Item) override;
  // Checks, opens a batch, confirms, then deletes by kind; other items go to the Pascal editor.
  void DeleteItem(TCodeItem* Item) override;
  // A component goes to the designer (refused without its capability or when restricted);
  // a plain field's lines are removed.
  void DeleteField(TFieldItem* F);
  // Removes the implementation, then the declaration. A wired event handler is emptied
  // instead; with a component-based designer and drDeleteMethod a handler is refused.
  void DeleteMethod(TMethodItem* M);
  // With DeleteAccessMembers the getter, setter and state field go first (without asking).
  void DeleteProperty(TPropertyItem* P);
  // Removes the class with its method implementations, leaves the explorer on the ancestor
  // declared in the unit (else the first class-like type left, else the module) and frees it.
  void DeleteClass(TClassItem* AClass);
  // The generic deletion of the item's lines.
  void DeleteDelegate(TDelegateItem* D);
  void DeleteResClause(TResClauseItem* R);
  void DeleteUnhandledTypeItem(TCodeItem* U);
  // Deletes an access method a property no longer uses (nil: nothing); one with code only as
  // AccessMethodDelMode says (dmAsk: the question, its answer stored when the box is ticked).
  void DeletePropAccessMethod(TMethodItem* M);
  // Removes an implementation Method no longer needs; one with code is asked about first and
  // commented out unless the answer is Yes.
  void RemoveObsoleteImplementation(TMethodItem* Method);
  // Removes the listed empty visibility sections in one batch.
  void RemoveVoidClassSections(TList* List);
  void CutDeleteItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Items) override;
  void PrepareCutItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Selection) override;
  void PrepareMultipleDelete(TList* Selection) override;
  // Replaces a wired event handler's body by an empty one (its heading and the lines above
  // it stay) and tells the user once, unless WarnClearEventHandler is off. Nil does nothing.
  void ClearEventHandlerImpl(TMethodItem* MethodImpl);
  // Empties the wired event handlers of List and takes them (declaration and implementation)
  // out of it.
  void ClearWiredEventHandlers(TList* List);
  // Removes X's lines (RemoveItem) and takes X out of the line order (needs an open batch).
  void RemoveMemberText(TCodeItem* X);
  // After a unit-level type was removed at RemovedAt: a "type" keyword left with no type under
  // it (the next code line starts another section) is removed too (needs an open batch).
  void RemoveLoneTypeKeyword(int RemovedAt);
  // DoDeleteItem of a procedural or unhandled type, then RemoveLoneTypeKeyword.
  void DeleteTypeText(TCodeItem* X);

  // --- properties, events, indexers, resolution clauses ---
  // Each runs its dialog, then writes the access members the new entity needs (getter, setter,
  // state field, dispatch method, implementing method) before the entity itself. False:
  // cancelled.
  bool AddProperty(TClassItem* C, const QString& DefName);
  bool AddEvent(TClassItem* C, const QString& DefName, TDelegateItem* Delegate);
  // A default array property "Items[Index: Integer]" from the indexer template the user picks;
  // refused in classifiers without implementations and in helpers.
  // (AddIndexer and AddIndexerAtCurLine are among the interface operations above.)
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
  // The attributes in front of the declarations RemoveDeclarations took out last, by item.
  std::vector<std::pair<const TCodeItem*, QString>> FRemovedAttributes;

  // ChangeVisibility of instance fields of a record or object: each run of neighbouring
  // Fields gets Vis where it stands, between keyword lines, so that the fields keep their order.
  void ChangeFieldVisibilityInPlace(TClassItem* C, std::vector<TCodeItem*> Fields, TVisibility Vis, bool CursorOnFirst);
  // Whether X, a member of C, is an instance field of a record or object (whose order is
  // its memory layout): a new visibility goes around it where it stands.
  static bool KeepsItsPlace(const TCodeItem* C, const TCodeItem* X);
  // Refuses, before anything is written, a field whose lines cannot take keyword lines around
  // them: lines shared with other code, or a part of a conditional block.
  void CheckFieldInPlace(const TCodeItem* C, const TCodeItem* X);

  // Refuses a command that would write a method body of P's access methods, its event
  // dispatch method or the constructor or destructor of its creational wizard when the unit
  // has no implementation section; called before anything is written.
  void RequireBodyPlaceForProperty(TPropertyItem* P);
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
  // The delegate dialog, then the declaration and the edit result of AddDelegate and
  // AddDelegateFromProc (needs an open batch).
  void WriteDelegate(TDelegateItem* Delegate);
  // Getter, setter and state field as P's links ask for them.
  void CreateAccessMembers(TClassItem* C, TPropertyItem* P);

  // --- renames (JarnexEditors.Rename.cpp) ---
  // While an overloaded method is renamed: that method, whose uses are told from those of its
  // other overloads (of the unit or of an ancestor elsewhere) by their number of arguments.
  TMethodItem* FRenamedOverload = nullptr;
  // While RenameItem runs: what its checks read of the renamed member's uses (the stretches of
  // the unit that hold its name, the typing of their qualifiers), which its ripple reads again;
  // of a type of JarnexEditors.Rename.cpp.
  std::shared_ptr<void> FRenameUses;
};

// The class member editor of the editor, or nil.
TJarnexEditor* JarnexEditor(TModuleEditor* Editor);

// Start-up (after InitializePascalEditors): the Pascal options class becomes
// TKyxPascalEditorOptions, the rename options start afresh, and the module editor factory of
// the text host makes a TJarnexEditor for every Pascal module. Shutdown puts the factory found
// at start-up back, restores TPascalEditorOptions and frees the rename options.
void InitializeJarnexEditors();
void FinalizeJarnexEditors();

}  // namespace kyx
