// The Delphi grammar of the declaration parser: one forward pass over the token stream of a
// unit, program, library or package that recognises declarations and adds code items under
// the current parent. Routine bodies, initialization and finalization code and asm blocks are
// passed over by the match stack of the parser core; only headers are read.
//
// The class is implemented in three files:
//   DelphiExplorers.cpp          construction, the top-level loop and its keyword dispatch,
//                                code sections, uses clauses, the local-code loop, mapping
//                                helpers
//   DelphiExplorers.Types.cpp    type declarations: class-like types, generic parameters,
//                                procedural types, unhandled types, record variant parts
//   DelphiExplorers.Members.cpp  visibility sections, fields, properties and events, routine
//                                headers and directives, resolution clauses, hint directives
//
// Malformed declarations: a reader reports the current token through BadFormat ("Unexpected
// token"), which raises EBadFormat; the reader that owns the item marks it bad-format and the
// loop goes on with the next token, so a tree holds every declaration that could be read.
// Every loop of the grammar either reads a token per round or stops.
#pragma once

#include "Parser/CustomPascalExplorers.h"

#include <QString>
#include <QStringView>
#include <array>
#include <memory>

namespace kyx {

class TFieldItem;
class TPropertyItem;
class TUniqueStringList;
class TUnhandledTypeItem;

// --- mapping helpers --------------------------------------------------------------------------

// A module type word and its module type.
struct TModuleIdent {
  QStringView Word;
  TModuleType ModuleType;
};
// "program", "unit", "library", "package".
extern const std::array<TModuleIdent, 4> ModuleIdents;

// The module type of a word, compared without regard to case; False (and ModuleType left as it
// is) for any other word.
bool StrToModuleType(QStringView Value, TModuleType& ModuleType);

// Each gives False for a word outside its range.
bool ResWordToClassKind(TReservedWord Word, TClassKind& Kind);
bool ResWordToMethodKind(TReservedWord Word, TMethodKind& Kind);
bool ResWordToHintDirective(TReservedWord Word, THintDirective& Directive);
bool ResWordToCallConv(TReservedWord Word, TCallConvention& CallConv);
bool ResWordToVisibility(TReservedWord Word, TVisibility& Visibility);
// "final" gives pdSealed. Any word that is no routine directive raises EKyxException
// "Reserved word %d is not a proc directive".
TMethodDirective ResWordToProcDir(TReservedWord Word);

// --- the explorer -----------------------------------------------------------------------------

class TDelphiModuleExplorer : public TCustomPascalModuleExplorer {
public:
  // Made in two steps (the metrics handler of the most derived class).
  static std::unique_ptr<TDelphiModuleExplorer> Create();
  ~TDelphiModuleExplorer() override;
  const char* ClassName() const override { return "TDelphiModuleExplorer"; }

  // The procedural types declared in the module parsed last.
  const TUniqueStringList& Delegates() const { return *FDelegates; }
  // The FixEvents option as taken for the parse.
  bool FixEvents() const { return FFixEvents; }

  // --- overrides of the parser core
  bool ConvertModuleType(const QString& Token, TModuleType& MT) override;
  void InternalRefresh(bool& Aborted) override;
  void InternalRefreshLocalCode(TProcItem* P, bool IncludeBody, bool& Aborted) override;
  void PrepareInternalRefresh() override;
  void ReadHintDirs(TCodeItem* Item, bool StartAtCurToken, bool UseBadFormat, bool Separated) override;
  void ReadProcHeader(TProcItem* Proc, TMethodKind MK, const QString& Name, QPoint StartPos) override;
  void ReadRecordVariantSection(TClassItem* Rec) override;
  void EditGlobalDelegates() override;
  void LoadGlobalDelegates() override;

  // --- unit structure (current token: the keyword named)
  void AddCodeSection(TReservedWord Trigger);
  void AddClassSection(TReservedWord Trigger);
  void AddModuleCodeSection(TReservedWord Trigger);
  void ReadUsesClause();
  void SkipLocalType();
  void SkipLabel();

  // --- type declarations
  // Current token: the type's name in a type section.
  void ReadType();
  // Current token: "<" after a type name. False when the parameter list could not be read
  // (its error is recorded).
  bool StartGenericType();
  // Current token: "packed", "class", "interface", "record", "object" or "dispinterface".
  void ReadClassHeader(TReservedWord Trigger);
  TClassItem* AddClassItem(TClassKind Kind, const TIdentPos& Ident, bool IsPacked);
  // Current token: "procedure" or "function" (MK). Skip: read the type, create nothing.
  void ReadDelegate(TMethodKind MK, bool IsMethodRef, bool Skip);
  void SkipProceduralType(TReservedWord Trigger);
  // Current token: "reference".
  void ReadMethodReference();
  void ReadEnumType();
  void ReadUnhandledType();
  // Reads the rest of an unhandled type's declaration, whose text so far is Def, and gives the
  // item the whole text.
  void ReadUnhandledTypeDef(TUnhandledTypeItem* TypeItem, QString Def);
  // Current token: "record" of a record type inside another declaration; Depth counts the
  // records it lies in (at most MaxNestingDepth).
  void SkipAnonymousRecord(int Depth = 0);

  // --- members and routine headers
  void ReadVisSpec(TReservedWord Trigger);
  void ReadField(bool ApplyRestrictions);
  void ReadProperty();
  bool PropIsEvent(const TPropertyItem* P) const;
  void ReadProcOrResClause(TReservedWord Trigger);
  void ReadResClause(const TMethodDeclarationData& Data, const TGenericIdentPath& IdentPath);

protected:
  TDelphiModuleExplorer();

private:
  // One round of the top-level loop for the current token; False ends the loop.
  bool DispatchToken(TTokenKind Kind);
  void DispatchMainWord(TReservedWord Word, bool& Stop);
  // Where the token of a round of a loop began.
  struct TRoundStart {
    int Line = -1;
    int Pos = -1;
    int IncludeDepth = -1;
    bool operator==(const TRoundStart&) const = default;
  };
  // The token of the next round: the current one when it was handed back, else a new one. A
  // token handed back by the round that began with it is not taken again (no progress was
  // made), so no loop can go on for ever. Start is the previous round's start, updated.
  TTokenKind NextRoundToken(TRoundStart& Start);
  void ReportProgress(bool& Aborted);

  // Type declarations.
  void ReadHeritage(TClassItem* Item, TClassKind Kind);
  void ReadIOMetaData(TClassItem* Item);
  void ReadInterfaceGUID(TClassItem* Item);
  void ReadUnhandledPackedType();
  TUnhandledTypeItem* NewUnhandledType(const TIdentPos& Ident, int StartCol);
  // Reads a type reference (dots and generic arguments) without marking the text.
  void SkipTypeRefName();

  // Members.
  void ReadFieldType(TFieldItem* Field);
  void ReadFieldInitializer(TFieldItem* Field);
  void ReadPropertyDirectives(TPropertyItem* P, bool Redeclaration);

  // The current token.
  bool IsSymbol(QStringView Symbol) const;
  bool IsIdent(QStringView Ident) const;
  bool PrevTokenIs(QStringView Text) const;
  // The identifier before the current token was "class" (class var, class procedure ...).
  bool AfterClassWord() const;
  int CurLine0() const;
  int TokenStart() const;
  // Sets the declaration end at the current token when it is ";", else at the end of the
  // previous token.
  void SetDeclEndAtSemicolon(TCodeItem* Item);

  std::unique_ptr<TUniqueStringList> FDelegates;
  bool FFixEvents = true;
};

}  // namespace kyx
