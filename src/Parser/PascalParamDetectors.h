// Guesses names and types from Pascal source text where no declaration exists yet, for the
// editors that create a declaration from a use: a method from a call (its arguments become
// parameters), a local variable, field or property from an assignment, an explaining
// variable from an expression, a new parameter.
//
// - TPascalValueParamParser collects the argument texts of the call at a code position.
// - TCustomPascalParamDetector and TPascalParamDetector turn argument texts and expressions
//   into parameters with a name and a type, from the parameters and locals of the routine
//   being edited, the members of the class around it and the types of the module.
// - TPascalAssignmentAnalyzer splits the statement at a line into its left side and its
//   right-hand expression and tells on which side a position lies.
//
// Everything here is a suggestion: no source text and no code item is changed. Odd source
// text never raises; it falls back to the default type ("Integer") and the default name
// ("Value"), or yields no arguments and no assignment.
#pragma once

#include "Engine/ParamLists.h"
#include "Engine/PascalTokenizerHelpers.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

namespace kyx {

class TCodeItem;
class TModuleItem;
class TProcItem;

// --- argument texts -------------------------------------------------------------------------

class TPascalValueParamParser : public TObject {
public:
  TPascalValueParamParser();
  ~TPascalValueParamParser() override;
  TPascalValueParamParser(const TPascalValueParamParser&) = delete;
  TPascalValueParamParser& operator=(const TPascalValueParamParser&) = delete;

  // Fills Params with the argument texts (trimmed, one per line) of the call whose name
  // stands at the 0-based line and column of Code. Nothing when the first token after the
  // names there is not "(", when the position is outside the text, or when the call has 10
  // or more arguments.
  void ExtractParamsAtCurLine(const TStrings* Code, int StartLineNumber, int StartColumn);
  TStrings& Params() const { return *FParams; }

private:
  std::unique_ptr<TStringList> FParams;
  std::unique_ptr<TPascalTokenizerHelper> FTokenizerHelper;
};

// --- parameters from arguments and expressions ----------------------------------------------

class TCustomPascalParamDetector : public TObject {
public:
  TCustomPascalParamDetector();
  ~TCustomPascalParamDetector() override;
  TCustomPascalParamDetector(const TCustomPascalParamDetector&) = delete;
  TCustomPascalParamDetector& operator=(const TCustomPascalParamDetector&) = delete;

  // The parameters and locals visible in the edited routine, innermost first.
  TParamList& Locals() const { return *FLocals; }
  // The parameters built by the last BuildParamList.
  TParamList& Params() const { return *FParams; }

  // Clears Params and adds one value parameter per argument text: its type and name as the
  // text suggests them, else the default type and DefaultParamName.
  void BuildParamList(const TStrings& ValueParams);
  // The type the expression suggests; the default type when it suggests none.
  QString GetExpressionType(const QString& Expression);
  // Empty, or a name of the default type (Integer).
  bool IsDefaultTypeName(const QString& TypeName) const;
  // Value is the name of a local or parameter of the edited routine.
  bool IsLocal(const QString& Value) const;

  // Appends the parameters and locals of Proc and of the routines around it (nothing for nil).
  void BuildLocals(TProcItem* Proc);
  // Appends the local functions, variables, constants and resource strings of Proc, read
  // from GetEditorCode by the Delphi grammar.
  void AppendLocals(TProcItem* Proc);

  // One argument text or expression into Param.
  void HandleValueParam(TParam* Param, const QString& ValueParam);
  // Reads an expression that starts with the identifier the tokenizer stands on.
  void HandleIdentExpression(TParam* Param);
  bool HandleFirstIdentifier(TParam* Param, bool& IsIndexer);
  // The type name after the "as" the tokenizer stands on becomes the type.
  void DetectTypeCast(TParam* Param);
  // "X as T" and "T.Create" anywhere in the text give the type T.
  void DetectClassConstructs(TParam* Param, const QString& ValueParam);
  // The type of the name's Hungarian prefix, and the name with the prefix replaced; False
  // (nothing changed) when no prefix matches.
  bool CheckHungarianPrefix(TParam* Param);
  // Replaces the name's Hungarian prefix when the prefix stands for the parameter's type.
  void CheckLocalHungarianPrefix(TParam* Param);
  // The default type, without a default value.
  void AssignDefaultType(TParam* Param);
  // "Value", else "Value1", "Value2" ..., the first that no parameter of Params has.
  QString DefaultParamName() const;
  // One of the string-list types TStrings, TStringList and IStringList.
  static bool IsTStrings(const QString& TypeName);

protected:
  // An index on a value whose type is neither an array property nor a string list.
  virtual void AssignDefaultIndexerType(TParam* Param);
  // The editor's code lines that local declarations are read from; nil: none.
  virtual TStrings* GetEditorCode() const { return nullptr; }
  // The identifier after "."; True when a member or type decided the type.
  virtual bool HandleNextIdentifier(TParam* Param, bool& IsIndexer);
  virtual void HandleSelf(TParam*) {}
  // The members and types visible at the edited routine; True when one decided the type.
  virtual bool InternalHandleFirstIdentifier(TParam*, bool&) { return false; }

  // The tokenizer of the expressions.
  TPreprocessedPascalTokenizer& Tokenizer() const { return *FTokenizerHelper->Tokenizer(); }
  // The next token; a line break inside an expression is no different from a blank.
  TTokenKind ReadToken() const;
  bool CurIsSymbol(QStringView Symbol) const;
  bool CurIsIdent(QStringView Ident) const;
  // Reads up to the Close symbol that matches the Open symbol just read; False at the end of
  // the text or at an error token.
  bool SkipBracketed(QStringView Open, QStringView Close) const;
  // The identifier is a reserved word of the Pascal language.
  static bool IsReservedIdent(const QString& Ident);
  static QString DefaultTypeName();

private:
  void LoadExpression(const QString& Text);
  // Reads "<...>" after Name: True when a ">" closed it (Param then has the generic type).
  bool ReadGenericType(TParam* Param, const QString& Name);

  std::unique_ptr<TParamList> FLocals;
  std::unique_ptr<TParamList> FParams;
  std::unique_ptr<TPascalTokenizerHelper> FTokenizerHelper;
};

class TPascalParamDetector : public TCustomPascalParamDetector {
public:
  // AEditorCode and AModule are not owned and must outlive the detector. Context: the item
  // whose members are visible (normally the class of the edited method); ImplItem: the
  // implementation of the edited routine, whose locals are built at once (nil: none).
  TPascalParamDetector(TStrings* AEditorCode, TModuleItem* AModule, TCodeItem* Context, TProcItem* ImplItem);
  ~TPascalParamDetector() override;

  TModuleItem* Module() const { return FModule; }

protected:
  void AssignDefaultIndexerType(TParam* Param) override;
  TStrings* GetEditorCode() const override { return FEditorCode; }
  bool HandleNextIdentifier(TParam* Param, bool& IsIndexer) override;
  void HandleSelf(TParam* Param) override;
  bool InternalHandleFirstIdentifier(TParam* Param, bool& IsIndexer) override;

private:
  // Clears Locals, keeps Context and builds the locals of ImplItem. Called once.
  void SetContext(TCodeItem* Context, TProcItem* ImplItem);
  // The type declared in the module under the name of Param's type, when it is of a kind
  // whose members can be looked up; nil otherwise.
  TCodeItem* FindModuleType(const QString& TypeName) const;

  // Item, found under the name Param has, decides Param's type: True when it did.
  static bool ItemDecides(TParam* Param, TCodeItem* Item, bool& IsIndexer);

  TCodeItem* FContext = nullptr;
  TStrings* FEditorCode = nullptr;
  TModuleItem* FModule = nullptr;
};

// --- assignments ----------------------------------------------------------------------------

enum TAssignmentState : uint8_t { asForStatement, asAssignment, asRExpression };
using TAssignmentStates = TSet<TAssignmentState, 8>;

class TPascalAssignmentAnalyzer : public TObject {
public:
  // ACode is not owned and must outlive the analyzer.
  explicit TPascalAssignmentAnalyzer(const TStrings* ACode);
  ~TPascalAssignmentAnalyzer() override;
  TPascalAssignmentAnalyzer(const TPascalAssignmentAnalyzer&) = delete;
  TPascalAssignmentAnalyzer& operator=(const TPascalAssignmentAnalyzer&) = delete;

  // Analyses the statement that starts on the 0-based line.
  void AnalyzeLine(int LineNumber);
  // The position (0-based) lies on the left of ":=" (or "in" of a for-in statement).
  bool IsLeft(int LineNumber, int Column) const;
  // There is a right-hand expression and the position (0-based) lies after the operator.
  bool IsRight(int LineNumber, int Column) const;
  void Reset();

  const TStrings* Code() const { return FCode; }
  // The statement from its first character to the last character of the right-hand
  // expression (or to the operator when there is none); 0-based columns and lines, right
  // and bottom inclusive.
  QRect Extent() const { return FExtent; }
  const QString& LValue() const { return FLValue; }
  // Where ":=" or "in" starts: 0-based column (x) and line (y).
  QPoint Position() const { return FPosition; }
  const QString& RExpression() const { return FRExpression; }
  TAssignmentStates States() const { return FStates; }
  bool IsForStatement() const { return FStates.Contains(asForStatement); }
  bool IsAssignment() const { return FStates.Contains(asAssignment); }
  bool HasRExpression() const { return FStates.Contains(asRExpression); }

private:
  const TStrings* FCode;
  QRect FExtent;
  QString FLValue;
  std::unique_ptr<TStringList> FLValueBadIdents;
  QPoint FPosition;
  QString FRExpression;
  std::unique_ptr<TStringList> FRExpressionBadIdents;
  TAssignmentStates FStates;
  std::unique_ptr<TPascalTokenizer> FTokenizer;
};

}  // namespace kyx
