/*
 * Evaluates a Boolean expression by recursive descent, with one method for each level of
 * precedence: OR calls AND, which calls NOT and parentheses. The levels share the tokenizer's
 * current token, so each must leave it on the first token it did not use. Errors travel up as
 * exceptions to Evaluate, which turns them into HasError.
 */
#include "Engine/Kyx.BoolExpEval.h"

namespace kyx {

bool TBooleanExpressionEvaluator::Evaluate() {
  FHasError = false;
  // An error inside parentheses skips the decrement in ReadFactor, so the count must start afresh
  // here.
  FNesting = 0;
  bool result = false;
  try {
    FTokenizer->ReadToken();
    const bool value = ReadExpression();
    // Stored before the check for leftover tokens: "DEFINED(X) )" sets HasError but still returns
    // the value of DEFINED(X).
    result = value;
    if (FTokenizer->TokenKind() != tkNone) Error(QStringLiteral("incomplete expression"));
  } catch (const Exception&) {
    // The evaluator's own errors and the tokenizer's: the result stays what was read.
    FHasError = true;
  }
  return result;
}

bool TBooleanExpressionEvaluator::ReadExpression() {
  bool result = ReadTerm();
  while (GetOperator() == boOr) {
    FTokenizer->ReadToken();
    // The term is read even when result is already true, because reading it is what moves the
    // tokenizer past it; a short-circuit would leave its tokens behind.
    if (ReadTerm()) result = true;
  }
  return result;
}

bool TBooleanExpressionEvaluator::ReadTerm() {
  bool result = ReadFactor();
  while (GetOperator() == boAnd) {
    FTokenizer->ReadToken();
    if (!ReadFactor()) result = false;
  }
  return result;
}

bool TBooleanExpressionEvaluator::ReadFactor() {
  // Each NOT inverts once more: NOT NOT A is A.
  bool invert = false;
  while (GetOperator() == boNot) {
    invert = !invert;
    FTokenizer->ReadToken();
  }
  bool value;
  if (FTokenizer->IsSymbolToken(u"(")) {
    // Bounds the recursion: with 200 parentheses open, the next one raises.
    if (FNesting >= MaxNesting) Error(QStringLiteral("expression nested too deeply"));
    ++FNesting;
    FTokenizer->ReadToken();
    value = ReadExpression();
    if (!FTokenizer->IsSymbolToken(u")")) Expected(QStringLiteral(")"));
    --FNesting;
    FTokenizer->ReadToken();
  } else {
    value = ReadPlainFactor();
  }
  return invert ? !value : value;
}

bool TBooleanExpressionEvaluator::ReadPlainFactor() {
  // The first token is copied before Mark and joined to the marked rest afterwards. "DEFINED ( X
  // )" thus reaches the handler as "DEFINED(X)".
  const QString first = FTokenizer->Token();
  FTokenizer->Mark();
  int depth = 0;
  for (;;) {
    const TTokenKind kind = FTokenizer->ReadToken();
    if (kind == tkNone || GetOperator() != boNone) break;
    if (kind == tkSymbol) {
      if (FTokenizer->IsSymbolToken(u"(")) {
        ++depth;
      } else if (FTokenizer->IsSymbolToken(u")")) {
        // In "(DEFINED(X))" the first ")" brings depth from 1 to 0 and the second to -1. That one
        // stays the current token, where ReadFactor expects it.
        if (--depth < 0) break;
      }
    }
  }
  const QString rest = FTokenizer->FormatEndMark(FTokenizer->TokenKind() == tkNone);
  return EvaluateFactor(DelWhiteSpace(QString(first + QLatin1Char(' ') + rest)));
}

TBooleanOperator TBooleanExpressionEvaluator::GetOperator() const {
  if (FTokenizer->TokenKind() != tkIdent) return boNone;
  const QStringView token = FTokenizer->TokenView();
  // Starts at boAnd to leave out the empty word that stands for boNone.
  for (int op = boAnd; op <= boNot; ++op)
    if (SameTextAscii(token, BooleanOperators[op])) return static_cast<TBooleanOperator>(op);
  return boNone;
}

bool TBooleanExpressionEvaluator::EvaluateFactor(const QString& Factor) {
  return OnEvaluateFactor ? OnEvaluateFactor(Factor) : false;
}

QString TBooleanExpressionEvaluator::DelWhiteSpace(QStringView Value) {
  QString result;
  result.reserve(Value.size());
  for (const QChar c : Value)
    if (c.unicode() > 32) result += c;
  return result;
}

void TBooleanExpressionEvaluator::Error(const QString& s) { throw EInvalidOpException(s); }

void TBooleanExpressionEvaluator::Expected(const QString& S) {
  Error(Format(u"\"%s\" expected", {S}));
}

}  // namespace kyx
