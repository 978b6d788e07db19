// The tokenizer helper every Pascal parser owns: it drives a preprocessing tokenizer and
// reads the compound pieces of declarations (dotted names, generic type references,
// bracketed lists as compressed text, attributes, generic formal parameter lists) while the
// parser decides, through ITokenizerContext, what is skipped, what is reserved and how
// errors are reported. Also the generic parameter list model and its small text parser.
#pragma once

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"

#include <QString>
#include <memory>
#include <vector>

namespace kyx {

class TGenericParamList;

// One dotted part of a name with its generic text.
struct TGenericIdentifer {
  QString Name;
  QString Params;      // "<...>" or empty
  int ParamCount = 0;  // generic arguments or parameters; 0 for none
};
using TGenericIdentPath = std::vector<TGenericIdentifer>;

class TPascalTokenizerHelper : public TObject {
public:
  // AContext is not owned; nullptr: a default context over the own tokenizer.
  explicit TPascalTokenizerHelper(ITokenizerContext* AContext);
  ~TPascalTokenizerHelper() override;
  TPascalTokenizerHelper(const TPascalTokenizerHelper&) = delete;
  TPascalTokenizerHelper& operator=(const TPascalTokenizerHelper&) = delete;

  ITokenizerContext* Context() const { return FContext; }
  void SetContext(ITokenizerContext* AContext);
  TPreprocessedPascalTokenizer* Tokenizer() const { return FTokenizer.get(); }
  void SetParserEvaluatesConditions(bool Value);
  // Loads the active project's defines and $IF expressions into the compiler context.
  void RefreshCompilerContext();

  // Both go to the context. BadFormat never returns: should the context's return, the
  // silent abort is raised, so no reading loop can go on after an error.
  [[noreturn]] void BadFormat();
  void EmitWarning(const QString& Msg);

  QString ReadIdentToken();
  QString ReadSimpleQualifiedName();
  QString ReadTypeRefName();
  QString ExpandSimpleQualifiedName();
  QString ExpandGenericQualifiedName();
  QString ExpandTypeRefName();
  void ReadParamList(QChar StartChar, QChar EndChar, QString& Result, bool JustSkip);
  void ReadParamListCount(QChar StartChar, QChar EndChar, QString& Result, bool JustSkip,
                          int& ParamCount);
  void ReadTypeIdentPath(TGenericIdentPath& IdentPath, bool IsTypeRef, bool AllowEmpty);
  int ReadFormalTypeParameterList(TGenericParamList* Params);
  // Current token "<": the type arguments up to the matching ">", as "<A, B<C>>".
  QString ReadTypeArgumentsText();
  void SkipAttribute(int EntryLevel);

private:
  TTokenKind ReadToken() { return FContext->ReadToken(); }
  bool CurIsSymbol(QStringView Symbol) const;

  ITokenizerContext* FContext = nullptr;
  std::unique_ptr<TPreprocessedPascalTokenizer> FTokenizer;
  std::unique_ptr<TDefaultTokenizerContext> FDefaultContext;
};

// The first Count parts, each as Name followed by Params, joined with ".".
QString BuildGenericNamePath(const TGenericIdentPath& IdentPath, int Count);
// The first Count parts in arity form (TDictionary<,>.TPairEnumerator), joined with ".".
QString BuildGenericRefNamePath(const TGenericIdentPath& IdentPath, int Count);

class TGenericParam : public TObject {
public:
  TGenericParam(const QString& AAttributes, const QString& AName, const QString& AConstraints)
      : FAttributes(AAttributes), FConstraints(AConstraints), FName(AName) {}

  const QString& Attributes() const { return FAttributes; }
  void SetAttributes(const QString& Value) { FAttributes = Value; }
  const QString& Constraints() const { return FConstraints; }
  void SetConstraints(const QString& Value) { FConstraints = Value; }
  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  bool HasAttributes() const { return !FAttributes.isEmpty(); }

private:
  QString FAttributes;
  QString FConstraints;
  QString FName;
};

class TGenericParamList : public TObject {
public:
  TGenericParam* AddParam(const QString& AAttributes, const QString& AName, const QString& AConstraints);
  TGenericParam* InsertParam(int Index, const QString& AAttributes, const QString& AName,
                             const QString& AConstraints);
  // Takes ownership of P.
  void Insert(int Index, std::unique_ptr<TGenericParam> P);
  void Clear() { FParams.clear(); }

  int Count() const { return static_cast<int>(FParams.size()); }
  TGenericParam* Params(int Index) const;
  QString CallText() const;
  QString Text() const { return GetPascalText(); }
  void SetText(const QString& Value);
  QString GetPascalText() const;
  QString BuildCallList(int StartPos, int EndPos) const;

private:
  int NextUnequalType(int Index) const;

  std::vector<std::unique_ptr<TGenericParam>> FParams;
};

KYX_EXCEPTION_CLASS(EGenericParamListError, EAbort)

class TPascalGenericParamParser : public TObject {
public:
  // Reads a formal generic parameter list ("<T, U: class>") into Target; a blank text does
  // nothing. Raises EGenericParamListError for a malformed list.
  static void BuildParamList(const QString& Parameters, TGenericParamList* Target);

private:
  class TPascalGenericParamContext : public TDefaultTokenizerContext {
  public:
    TPascalGenericParamContext(TPascalGenericParamParser* AParser, TKvBaseTokenizer* ATokenizer)
        : TDefaultTokenizerContext(ATokenizer), FParser(AParser) {}
    void BadFormat() override;

  private:
    TPascalGenericParamParser* FParser;
  };

  explicit TPascalGenericParamParser(const QString& AInput);

  QString FInput;
  std::unique_ptr<TPascalGenericParamContext> FContext;
  std::unique_ptr<TPascalTokenizerHelper> FTokenizerHelper;
};

}  // namespace kyx
