// The evaluator of $IF and $ELSEIF expressions: a Boolean combination, with NOT, AND, OR and
// parentheses, of factors whose meaning the owner decides (OnEvaluateFactor).
#pragma once

#include "Platform/Rtl/RtlExceptions.h"

#include "Engine/Tokenizers.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>

namespace kyx {

enum TBooleanOperator : uint8_t { boNone, boAnd, boOr, boNot };

// The words of the operators, by TBooleanOperator.
inline constexpr QStringView BooleanOperators[] = {u"", u"AND", u"OR", u"NOT"};

// Whether the factor (its text without any white space) holds.
using TEvaluateFactorEvent = std::function<bool(const QString& Factor)>;

// Reads an expression from a Pascal tokenizer that stands just before it. The grammar:
//   expression: term { "OR" term }
//   term:       factor { "AND" factor }
//   factor:     { "NOT" } ( "(" expression ")" | plain factor )
// A plain factor runs up to the next operator word, or up to a ")" that closes more than the
// factor opened; every factor is evaluated, whatever the result so far.
class TBooleanExpressionEvaluator : public TObject {
public:
  // Parentheses nested deeper than this are an error of the expression.
  static constexpr int MaxNesting = 200;

  explicit TBooleanExpressionEvaluator(TPascalTokenizer* ATokenizer) : FTokenizer(ATokenizer) {}

  // Reads the first token and evaluates the whole expression. Never raises: an error sets
  // HasError, and the result is then False, or the value read when only tokens follow it.
  bool Evaluate();

  // The levels of the grammar: each starts at the current token and leaves the tokenizer on
  // the first token after what it read. They raise EInvalidOpException on errors.
  bool ReadExpression();
  bool ReadTerm();
  bool ReadFactor();

  // The operator the current token spells; boNone when none or not an identifier.
  TBooleanOperator GetOperator() const;
  // OnEvaluateFactor(Factor), or False without a handler.
  bool EvaluateFactor(const QString& Factor);
  // Value without any character of code 32 or less.
  static QString DelWhiteSpace(QStringView Value);
  [[noreturn]] void Error(const QString& s);
  // Error: "\"S\" expected".
  [[noreturn]] void Expected(const QString& S);

  bool HasError() const { return FHasError; }
  TPascalTokenizer* Tokenizer() const { return FTokenizer; }

  TEvaluateFactorEvent OnEvaluateFactor;

private:
  bool ReadPlainFactor();

  bool FHasError = false;
  TPascalTokenizer* FTokenizer;  // not owned
  int FNesting = 0;              // open parentheses of the expression being read
};

}  // namespace kyx
