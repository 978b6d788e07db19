/*
 * Checks the evaluator for conditions made of AND, OR, NOT and parentheses, which reads its tokens
 * from a Pascal tokenizer and asks a handler for the value of each factor. The helper Evaluate
 * runs one text and records the result, the error flag and the factors in the order asked; the
 * table compares the three. The other tests call the evaluator directly. Its Evaluate method reads
 * the first token itself, while ReadFactor and ReadExpression expect the tokenizer to stand on it
 * already.
 */
#include "Engine/Kyx.BoolExpEval.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>

namespace kyx {
namespace {

// Evaluates Text with A and X true and everything else false, recording the factors asked.
struct TEvaluation {
  bool Result = false;
  bool HasError = false;
  QStringList Factors;
};

TEvaluation Evaluate(const QString& Text) {
  // Has to live longer than the evaluator, which is given just a raw pointer to it.
  const auto tokenizer = TPascalTokenizer::Create(Text);
  tokenizer->SetExtractNumbers(true);
  TBooleanExpressionEvaluator evaluator(tokenizer.get());
  TEvaluation e;
  evaluator.OnEvaluateFactor = [&e](const QString& Factor) {
    e.Factors << Factor;
    // The comparison heeds case, so the text a and not b has a false first factor although A is
    // true.
    return Factor == u"A" || Factor == u"X";
  };
  e.Result = evaluator.Evaluate();
  e.HasError = evaluator.HasError();
  return e;
}

struct TCase {
  const char16_t* Text;
  bool Result;
  bool HasError;
  const char* Factors;  // the factors asked, in order, separated by "|"
};

// Makes GoogleTest show the expression as the parameter of a failed case.
void PrintTo(const TCase& C, std::ostream* Os) { *Os << QString::fromUtf16(C.Text).toStdString(); }

class BoolExpEvalTable : public testing::TestWithParam<TCase> {};

TEST_P(BoolExpEvalTable, EvaluatesAsTheGrammarSays) {
  const TCase& c = GetParam();
  const TEvaluation e = Evaluate(QString::fromUtf16(c.Text));
  EXPECT_EQ(e.Result, c.Result);
  EXPECT_EQ(e.HasError, c.HasError);
  // Comparing the joined list checks number, order and spelling of the factors. An evaluator that
  // skipped B in B AND A after a false start would fail here.
  EXPECT_EQ(e.Factors.join(u'|'), QString::fromLatin1(c.Factors));
}

// Two neighbours show the rule for errors. In (A the closing parenthesis is missing, the
// expression is not complete and the result is false. In (A) B the expression was read in full, so
// true is kept although the error flag is set. The text A B is one factor named AB, which the
// handler doesn't know, so it is false without an error.
INSTANTIATE_TEST_SUITE_P(
    Expressions, BoolExpEvalTable,
    testing::Values(
        // Every factor is evaluated, whatever the result so far.
        TCase{u"A AND B", false, false, "A|B"}, TCase{u"B AND A", false, false, "B|A"},
        TCase{u"A OR B", true, false, "A|B"}, TCase{u"NOT A OR B", false, false, "A|B"},
        TCase{u"NOT (A AND B)", true, false, "A|B"}, TCase{u"A AND (B OR A)", true, false, "A|B|A"},
        TCase{u"a and not b", false, false, "a|b"},  // factors are passed as written
        TCase{u"B OR B OR A", true, false, "B|B|A"},
        // NOT binds to the factor; each NOT inverts once more.
        TCase{u"NOT NOT A", true, false, "A"}, TCase{u"NOT NOT NOT A", false, false, "A"},
        TCase{u"not Not (NOT B)", true, false, "B"},
        // A factor runs up to an operator word; white space inside it disappears.
        TCase{u"A B", false, false, "AB"}, TCase{u"DEFINED( X ) and Y", false, false, "DEFINED(X)|Y"},
        TCase{u"F(1, 2) OR G", false, false, "F(1,2)|G"}, TCase{u"CompilerVersion >= 36.0", false, false, "CompilerVersion>=36.0"},
        TCase{u"X\r\n  AND\r\n  A", true, false, "X|A"},
        // Errors: the value read so far counts only when nothing but trailing tokens is wrong.
        TCase{u"(A", false, true, "A"}, TCase{u"(A) B", true, true, "A"}, TCase{u"A OR B)", true, true, "A|B"},
        TCase{u"A AND 'open", false, true, "A"}, TCase{u"", false, false, ""}));

TEST(BoolExpEval, WithoutHandlerEveryFactorIsFalse) {
  const auto tokenizer = TPascalTokenizer::Create(QStringLiteral("NOT X"));
  TBooleanExpressionEvaluator evaluator(tokenizer.get());
  // X counts as false for lack of a handler, so NOT X is true. Loading new code into the tokenizer
  // is enough to use the same evaluator again.
  EXPECT_TRUE(evaluator.Evaluate());
  tokenizer->LoadCode(QStringLiteral("X OR Y"));
  EXPECT_FALSE(evaluator.Evaluate());
  EXPECT_FALSE(evaluator.HasError());
}

TEST(BoolExpEval, HasErrorIsResetByTheNextEvaluation) {
  const auto tokenizer = TPascalTokenizer::Create(QStringLiteral("(X"));
  TBooleanExpressionEvaluator evaluator(tokenizer.get());
  evaluator.OnEvaluateFactor = [](const QString&) { return true; };
  // The handler answers true to every factor, so the false can only come from the missing
  // parenthesis.
  EXPECT_FALSE(evaluator.Evaluate());
  EXPECT_TRUE(evaluator.HasError());
  tokenizer->LoadCode(QStringLiteral("(X)"));
  EXPECT_TRUE(evaluator.Evaluate());
  EXPECT_FALSE(evaluator.HasError());
}

// The depth has a fixed limit because nested parentheses are read by recursion. Exactly MaxNesting
// levels work, and one more sets the error flag and gives false.
TEST(BoolExpEval, DeepParenthesesAreAnErrorNotACrash) {
  const auto nested = [](int Depth) {
    return QString(Depth, u'(') + QStringLiteral("A") + QString(Depth, u')');
  };
  const TEvaluation within = Evaluate(nested(TBooleanExpressionEvaluator::MaxNesting));
  EXPECT_TRUE(within.Result);
  EXPECT_FALSE(within.HasError);

  const TEvaluation beyond = Evaluate(nested(TBooleanExpressionEvaluator::MaxNesting + 1));
  EXPECT_FALSE(beyond.Result);
  EXPECT_TRUE(beyond.HasError);

  // With 200000 open parentheses the limit is hit long before the A, so the handler isn't asked at
  // all.
  const TEvaluation huge = Evaluate(QString(200000, u'(') + QStringLiteral("A"));
  EXPECT_FALSE(huge.Result);
  EXPECT_TRUE(huge.HasError);
  EXPECT_TRUE(huge.Factors.isEmpty());
}

TEST(BoolExpEval, LevelsRaiseWhenCalledOnTheirOwn) {
  const auto tokenizer = TPascalTokenizer::Create(QStringLiteral("(A"));
  TBooleanExpressionEvaluator evaluator(tokenizer.get());
  // Moves to the opening parenthesis, where ReadFactor has to start.
  tokenizer->ReadToken();
  try {
    // The same text gives just an error flag when it goes through Evaluate; called directly, this
    // level raises.
    evaluator.ReadFactor();
    FAIL() << "no exception";
  } catch (const EInvalidOpException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("\")\" expected"));
  }
  EXPECT_THROW(evaluator.Error(QStringLiteral("incomplete expression")), EInvalidOpException);
}

TEST(BoolExpEval, ReadExpressionStopsOnTheFirstTokenAfterIt) {
  const auto tokenizer = TPascalTokenizer::Create(QStringLiteral("A OR (B) ; rest"));
  TBooleanExpressionEvaluator evaluator(tokenizer.get());
  evaluator.OnEvaluateFactor = [](const QString& F) { return F == u"A"; };
  tokenizer->ReadToken();
  // The token after the expression is left as the current one, so a caller can go on with the
  // semicolon without reading again.
  EXPECT_TRUE(evaluator.ReadExpression());
  EXPECT_EQ(tokenizer->Token(), QStringLiteral(";"));
}

TEST(BoolExpEval, GetOperatorAndDelWhiteSpace) {
  const auto tokenizer = TPascalTokenizer::Create(QStringLiteral("and Or NOT andx 'AND'"));
  TBooleanExpressionEvaluator evaluator(tokenizer.get());
  // The word andx and the quoted 'AND' are no operators: the whole token has to match, and a
  // string literal doesn't count as a word.
  const TBooleanOperator expected[] = {boAnd, boOr, boNot, boNone, boNone};
  for (const TBooleanOperator op : expected) {
    tokenizer->ReadToken();
    EXPECT_EQ(evaluator.GetOperator(), op) << tokenizer->Token().toStdString();
  }
  // Removes control characters such as code 1 as well as blanks, tabs and line breaks.
  EXPECT_EQ(TBooleanExpressionEvaluator::DelWhiteSpace(u" a\tb\r\n c \x01"), QStringLiteral("abc"));
}

}  // namespace
}  // namespace kyx
