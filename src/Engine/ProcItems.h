// Routines and methods: the common base of everything declared inside a class-like type
// (TMemberItem), routines with their parameters, directives and body lines (TProcItem), global
// and nested routines (TProcData), method declarations (TMethodItem) and implementations
// (TMethodImplItem), and the hook through which a rename or a new routine reacts to an
// existing routine of the same name (TMethodDuplicateHandler).
//
// A declaration and its implementation are two items in different parts of the tree that
// point at each other through Decl and Impl. Neither owns the other; both links are cleared
// when their target is freed. Assign copies the links themselves, so a copy points at the
// same partners.
//
// Questions about duplicate names go through the message bus (a confirmation whose default
// answer is yes); a declined question raises the silent abort.
#pragma once

#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace kyx {

class TDictionary;
class TMethodDuplicateHandler;
class TParamList;
class TPropertyItem;

// The result of looking a routine name up among its would-be siblings, in order of growing
// severity.
enum TProcNameStatus : uint8_t {
  prnUnique,
  prnDuplicateOverload,     // an overloaded routine of that name exists, and this one is overloaded
  prnDuplicateNonOverload,  // a routine of that name exists, and one of the two is not overloaded
  prnDuplicateSignature,    // a routine of that name with the same parameter signature exists
  prnDuplicate,             // something that is not a routine has that name
  prnDuplicateStaticConstructor,
  prnDuplicateDestructor,
};
using TProcNameStatuses = TSet<TProcNameStatus, 8>;

// Whether list descriptions of routines show their parameters (else "(...)"). Main thread.
extern bool DisplayProcParams;

// The base of class members and routines: the data type, the dispatch identifier and the
// property for which the member is an accessor.
class TMemberItem : public TCodeItem {
public:
  const char* ClassName() const override { return "TMemberItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // The type of a field or property, the result type of a function.
  const QString& GetDataName() const { return FDataName; }
  const QString& DataName() const { return FDataName; }
  void SetDataName(const QString& Value) { FDataName = Value; }
  void ApplyDataName(const QString& Value) { SetDataName(Value); }
  // The data type of DataName in the item's language; writing stores that type's name.
  TDataType DataType() const;
  void SetDataType(TDataType Value);
  const QString& DispID() const;
  void SetDispID(const QString& Value);
  // The property for which this member is an accessor or state field.
  TPropertyItem* PropRef() const {
    const TAccess* access = FindAccess();
    return access ? access->PropRef.Get() : nullptr;
  }
  void SetPropRef(TPropertyItem* Value);
  bool IsAccessMember() const { return PropRef() != nullptr; }
  void DetachLinks() override;

  // The base behaviour, then DataName and DispID from a member Source.
  void AssignDeclaration(const TCodeItem* Source) override;
  // The base entries, then "PropRef" with the name path of PropRef when it is set.
  void GetStateAttrs(TDictionary& State) const override;

protected:
  // What few members have, made on first use; it lives in the item's extras.
  struct TAccess : TClassRare {
    QString DispID;
    TItemLink<TPropertyItem> PropRef;
    // A routine's body positions that do not fit in their own fields (TProcItem).
    std::array<int32_t, 3> WidePositions{};
  };
  const TAccess* FindAccess() const { return static_cast<const TAccess*>(ClassRare()); }
  TAccess& Access();

private:
  TPooledText FDataName;
};

// A routine: parameters as text, calling convention, directives, body lines, and the link
// between declaration and implementation.
class TProcItem : public TMemberItem {
public:
  TProcItem() = default;
  const char* ClassName() const override { return "TProcItem"; }
  void DetachLinks() override;
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // --- positions ---
  // The larger of the raw begin line and HeaderEndLine.
  int BeginLine() const;
  void SetBeginLine(int Value) { SetBeginLineValue(Value); }
  int BeginLineValue() const { return FBeginLine; }
  // The body end line keeps its value.
  void SetBeginLineValue(int Value);
  int BeginPos() const { return Column(wfBeginPos, FBeginPos); }
  void SetBeginPos(int Value) { SetColumn(wfBeginPos, FBeginPos, Value); }
  // The larger of the raw body end line and BeginLine.
  int BodyEndLine() const;
  void SetBodyEndLine(int Value) { SetBodyEndLineValue(Value); }
  int BodyEndLineValue() const {
    return FBodyEndLine == cWideLine ? FindAccess()->WidePositions[wfBodyEndLine] : FBeginLine + FBodyEndLine;
  }
  void SetBodyEndLineValue(int Value);
  int BodyEndPos() const { return Column(wfBodyEndPos, FBodyEndPos); }
  void SetBodyEndPos(int Value) { SetColumn(wfBodyEndPos, FBodyEndPos, Value); }
  // The larger of the base end line and BodyEndLine.
  int GetEndLine() const override;
  // Begin line and body end line move with the other lines, unless the item is RefItem.
  void CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines) override;
  void CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines) override;
  // The base test; in addition both body positions are positive, or the routine has no body
  // of its own (a method declaration, a routine with an implementation, forward, external or
  // abstract).
  bool ValidPositions() const override;
  // The item has block info (its local code was analysed). True makes block info (StartLine 1)
  // when there is none; False removes it.
  bool LocalAnalyzed() const { return HasBlockInfo(); }
  void SetLocalAnalyzed(bool Value);

  // --- declaration parts ---
  TCallConvention CallConvention() const { return FCallConvention; }
  void SetCallConvention(TCallConvention Value) { FCallConvention = Value; }
  TMethodDirectives Directives() const { return FDirectives; }
  void SetDirectives(TMethodDirectives Value) { FDirectives = Value; }
  // One member of Directives; values outside the set are ignored and read False.
  bool Directive(TMethodDirective D) const { return FDirectives.Contains(D); }
  void SetDirective(TMethodDirective D, bool Value);
  bool IsOverload() const { return Directive(pdOverload); }
  void SetIsOverload(bool Value) { SetDirective(pdOverload, Value); }
  const QString& ExternalSpec() const { return FRare ? FRare->ExternalSpec : EmptyText(); }
  void SetExternalSpec(const QString& Value) {
    if (!Value.isEmpty() || FRare) Rare().ExternalSpec = Value;
  }
  bool IsPureAsmProc() const { return FIsPureAsmProc; }
  void SetIsPureAsmProc(bool Value) { FIsPureAsmProc = Value; }
  TMethodKind MethodKind() const { return FMethodKind; }
  void SetMethodKind(TMethodKind Value) { FMethodKind = Value; }
  // The formal parameter list without its parentheses.
  const QString& Parameters() const { return FParameters; }
  void SetParameters(const QString& Value) { FParameters = Value; }
  // MethodKind has a result and DataName is not empty.
  bool HasReturnType() const;

  // --- declaration and implementation ---
  // For an implementation: its separate declaration.
  TProcItem* Decl() const { return FRare ? FRare->Decl.Get() : nullptr; }
  void SetDecl(TProcItem* Value) {
    if (Value || FRare) Rare().Decl.Set(Value);
  }
  // For a declaration: its implementation.
  TProcItem* Impl() const { return FRare ? FRare->Impl.Get() : nullptr; }
  void SetImpl(TProcItem* Value) {
    if (Value || FRare) Rare().Impl.Set(Value);
  }
  // Decl, or the routine itself.
  TProcItem* GetProcDecl() { return Decl() ? Decl() : this; }
  // Impl, or the routine itself.
  TProcItem* GetProcImpl() { return Impl() ? Impl() : this; }
  TCodeItem* LinkedDeclaration() const override { return Decl(); }
  TCodeItem* LinkedImplementation() const override { return Impl(); }
  bool HasForwardDirective() const override { return Directive(pdForward); }

  // --- parameters ---
  // A new list parsed from Parameters in the routine's language; EParamListError for a text
  // that does not parse.
  std::unique_ptr<TParamList> CreateParamList() const;
  QString ParamSignature() const;
  QString ParamTypeList() const;
  QString CallParameters() const;
  // CallParameters in parentheses; empty when there are none.
  QString CallString() const;
  // ParamSignature; for an operator followed by "+" and the result type.
  virtual QString MethodSignature() const;
  // The parameter text after undoing renames: RenamedParams holds old name = new name, and a
  // parameter named like a new name (case-sensitive) gets the old one back.
  QString GetOriginalParams(const TDictionary& RenamedParams) const;

  // --- copying ---
  // The base, then the begin line (as BeginLine computes it) and the Impl and Decl links.
  void Assign(const TPersistent* Source) override;
  // The member behaviour, then calling convention, directives, method kind, parameters,
  // external clause and the pure-asm flag from a routine Source.
  void AssignDeclaration(const TCodeItem* Source) override;

  // --- documentation and hints fall back to the implementation ---
  void AssignDocToStrings(TStrings& Strings) const override;
  THintDirectives GetHintDirectives() const override;
  QString GetOneLiner() const override;

  // --- names ---
  // "Name( );", "Name(<parameters>)" or "Name(...)", then ": " and the result type, then ";".
  QString ListDescription() const override;
  // The base comparison; equal names of two routines are ordered by parameter signature.
  int CompareName(const TCodeItem* Item) const override;
  // The lookup of AName among the children of NameSpace (prnUnique for nil).
  TProcNameStatus GetNameStatus(const TCodeItem* NameSpace, const QString& AName) const;
  // Always for an operator; otherwise when the own name is unique or an overload there.
  bool IsNameAcceptedInNameSpace(const TCodeItem* NameSpace) const override;
  // The validator checks NewName as a member name, then the duplicates, with the base handler.
  void CheckNewName(const QString& OldName, const QString& NewName) const override;
  void CheckNewMethodName(const QString& OldName, const QString& NewName, TMethodDuplicateHandler* Handler) const;
  void CheckDuplicates(const QString& OldName, const QString& NewName) const override;
  // Nothing for the same name; otherwise the handler hears of any finding in ParentRef.
  void CheckMethodDuplicates(const QString& OldName, const QString& NewName, TMethodDuplicateHandler* Handler) const;
  // The member entries, then "BeginLine", "DeclRef" and "ImplRef".
  void GetStateAttrs(TDictionary& State) const override;

protected:
  // The parts of the declaration text.
  TRoutineDeclInfo DeclInfo() const;
  // Routines keep their reference type name (the parser gives every one of them one).
  TPooledText* OwnRefTypeName() override { return &FRefTypeName; }

private:
  // What most routines of a parsed tree leave empty, made on first use: the link between a
  // declaration and a separate implementation, and the external clause.
  struct TRare {
    KYX_SLOT_HEAP_OBJECT
    TItemLink<TProcItem> Decl;
    TPooledText ExternalSpec;
    TItemLink<TProcItem> Impl;
  };
  TRare& Rare() {
    if (!FRare) FRare = std::make_unique<TRare>();
    return *FRare;
  }
  // The body end line is kept as a distance from FBeginLine, the columns as a distance from
  // cColumnOrigin (columns 0 to 254 fit); a value that does not fit goes to the member's rare
  // fields (TAccess::WidePositions, by TWideField), and its field holds the wide mark.
  enum TWideField : uint8_t { wfBodyEndLine, wfBeginPos, wfBodyEndPos };
  static constexpr int16_t cWideLine = INT16_MIN;
  static constexpr int8_t cWideColumn = INT8_MIN;
  static constexpr int cColumnOrigin = 127;
  int Column(TWideField Field, int8_t Stored) const {
    return Stored == cWideColumn ? FindAccess()->WidePositions[Field] : cColumnOrigin + Stored;
  }
  void SetColumn(TWideField Field, int8_t& Stored, int Value);
  // Moves the begin and body end lines at or after Position by NrLines, up or down.
  void ShiftBodyLines(int Position, int NrLines, bool Down);

  // Ordered by size, so that no padding lies between them.
  std::unique_ptr<TRare> FRare;
  TPooledText FParameters;
  TPooledText FRefTypeName;
  TPackedSet<TMethodDirectives, uint32_t> FDirectives;
  int32_t FBeginLine = 0;
  int16_t FBodyEndLine = 0;
  int8_t FBeginPos = -cColumnOrigin;
  int8_t FBodyEndPos = -cColumnOrigin;
  TCallConvention FCallConvention = ccDefault;
  bool FIsPureAsmProc = false;
  TMethodKind FMethodKind = mkProcedure;
};

// A global routine, or a routine nested in another routine.
class TProcData : public TProcItem {
public:
  TProcData();
  const char* ClassName() const override { return "TProcData"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  uint16_t EditorType() const override { return etProcData; }
  // The Pascal language's routine declaration, whatever the item's own language.
  QString GetDeclaration() const override;
  void Assign(const TPersistent* Source) override;
  bool IsProcDataItem() const override { return true; }

  // A top-level routine of a unit: editors offer public or private.
  bool ShowPublic() const { return FShowPublic; }
  void SetShowPublic(bool Value) { FShowPublic = Value; }
  // The parent is a member item (another routine).
  bool IsNested() const;
  // The number of routines in the unbroken run of ancestors.
  int NestingLevel() const;

protected:
  // The language's private visibility.
  void Created() override;

private:
  bool FShowPublic = false;
};

// A method declaration inside a class-like type.
class TMethodItem : public TProcItem {
public:
  TMethodItem();
  const char* ClassName() const override { return "TMethodItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  uint16_t EditorType() const override { return etMethodItem; }
  QString GetDeclaration() const override;
  bool AllowsDefaultRename() const override { return true; }
  // The routine signature, with "class|" in front for a class method.
  QString MethodSignature() const override;

  // A stub has no place in the source: setting it also sets LineNr to -1.
  bool Stub() const { return FStub; }
  void SetStub(bool Value);
  // Read from the directives: override, virtual, dynamic, message, else static; never
  // bkAbstract (an abstract method reads bkVirtual with IsAbstract).
  TBindingKind BindingKind() const;
  void SetBindingKind(TBindingKind Value);
  bool IsAbstract() const { return Directive(pdAbstract); }
  // True also makes a static or message method virtual; False clears abstract only.
  void SetIsAbstract(bool Value);
  bool IsClassMethod() const { return Directive(pdClassMethod); }
  void SetIsClassMethod(bool Value) { SetDirective(pdClassMethod, Value); }
  // False for external, abstract and empty methods; otherwise what the classifier of the
  // owning class says, or the owning property (an accessor shown below it).
  bool HasImplementation() const;

private:
  bool FStub = false;
};

// A method implementation met in the implementation section.
class TMethodImplItem : public TMethodItem {
public:
  TMethodImplItem();
  const char* ClassName() const override { return "TMethodImplItem"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // The full name path of the method's class, as written before the method name.
  const QString& BaseClass() const { return FBaseClass; }
  void SetBaseClass(const QString& Value) { FBaseClass = Value; }
  // The same as reference names (generic arity form).
  const QString& RefBaseClass() const { return FRefBaseClass; }
  void SetRefBaseClass(const QString& Value) { FRefBaseClass = Value; }

  // The routine behaviour, then the class paths: from a method declaration with a ParentRef,
  // that class's paths; from another implementation, its own.
  void Assign(const TPersistent* Source) override;
  QString GetParentName() const override { return FBaseClass; }
  // BaseClass + "." + Name.
  QString NamePath() const override;

private:
  TPooledText FBaseClass;
  TPooledText FRefBaseClass;
};

// Reacts to an existing routine of the name a routine is given. Editors derive their own and
// call the inherited operation.
class TMethodDuplicateHandler : public TObject {
public:
  // Nothing for prnUnique; a confirmation for the three routine findings (declining raises
  // the silent abort); EKvToolsException "\"<NewName>\" already exists" for prnDuplicate.
  virtual void HandleDuplicate(const TProcItem* Proc, const QString& OldName, TProcNameStatus Status,
                               const QString& NewName);
};

// mkProcedure and mkFunction become mkMethod; the other kinds stay.
TMethodKind FlattenMethodKind(TMethodKind MK);
// The most severe member of States; prnUnique when there is none.
TProcNameStatus ProcNameStatesToStatus(TProcNameStatuses States);

}  // namespace kyx
