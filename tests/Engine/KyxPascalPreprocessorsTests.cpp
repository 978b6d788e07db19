/*
 * Checks the preprocessing of Pascal code in three layers: a compiler context with defines, IF
 * expressions, switches and a version; a tokenizer that asks this context which code is active;
 * and include files read in place of their directive. Handlers on the tokenizer receive condition
 * errors, resolve includes and learn when one is entered or left. Most tokenizer tests load a
 * text, read up to tkNone and compare the joined tokens and the collected errors. The last tests
 * use files on disk and the shared caches behind them, which ReleasePreprocessorCaches empties.
 */
#include "Engine/Kyx.PascalPreprocessors.h"

#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <map>
#include <thread>
#include <vector>
#include <ostream>
#include <sys/stat.h>

namespace kyx {
namespace {

// The case tables hold plain UTF-16 literals, which are turned into strings when a test runs.
QString Q(const char16_t* S) { return QString::fromUtf16(S); }

// --- compiler context ----------------------------------------------------------------------

TEST(CompilerContext, StartsWithTheBuildsVersionAndTheDefaultSwitches) {
  TCompilerContext c;
  EXPECT_EQ(c.CompilerVersion(), dcmpDelphi12Win32);
  // The text form lists the 26 switches from A to Z in one directive. Most are written with a plus
  // or minus, while A and Z carry a number and Y can also be D.
  EXPECT_EQ(c.CompilerSwitches(),
            QStringLiteral("{$A8,B-,C+,D+,E-,F-,G+,H+,I+,J-,K-,L+,M-,N+,O+,P+,Q-,R-,S-,T-,U-,V+,W-,X+,YD,Z1}"));
  EXPECT_EQ(c.Defines(), QString());
  EXPECT_EQ(c.IfExpressions(), QString());

  // The build version is shared by the whole process and is read when a context is created. It is
  // set back at once, as other tests count on it, and the older context keeps the version it
  // started with.
  SetBuildCompilerVersion(dcmpDelphi10_4Win32);
  TCompilerContext older;
  SetBuildCompilerVersion(dcmpDelphi12Win32);
  EXPECT_EQ(older.CompilerVersion(), dcmpDelphi10_4Win32);
  EXPECT_TRUE(older.IsDefined(u"VER340"));
}

TEST(CompilerContext, IsDefined) {
  TCompilerContext c;
  EXPECT_TRUE(c.IsDefined(u"mswindows"));
  EXPECT_TRUE(c.IsDefined(u"FrameworkVCL"));
  EXPECT_TRUE(c.IsDefined(u"Kyx"));
  // The VER symbol follows the compiler version and, unlike the other names, is matched with
  // regard to case. It isn't stored, so changing the version moves it from VER360 to VER350.
  EXPECT_TRUE(c.IsDefined(u"VER360"));
  EXPECT_FALSE(c.IsDefined(u"VER350"));
  EXPECT_FALSE(c.IsDefined(u"ver360"));
  EXPECT_FALSE(c.IsDefined(u"DEBUG"));
  c.SetCompilerVersion(dcmpDelphi11Win32);
  EXPECT_TRUE(c.IsDefined(u"VER350"));
  EXPECT_FALSE(c.IsDefined(u"VER360"));
}

TEST(CompilerContext, SetIsDefinedKeepsOneEntryAndTheBuiltInSymbols) {
  TCompilerContext c;
  c.SetIsDefined(QStringLiteral("DEBUG"), true);
  // A second spelling adds no entry, and the first one stays in the list. Removal ignores case
  // too, so Debug takes out DEBUG.
  c.SetIsDefined(QStringLiteral("debug"), true);
  EXPECT_EQ(c.DefineList().Count(), 1);
  EXPECT_EQ(c.Defines(), QStringLiteral("DEBUG"));
  EXPECT_TRUE(c.IsDefined(u"Debug"));
  c.SetIsDefined(QStringLiteral("Debug"), false);
  EXPECT_FALSE(c.IsDefined(u"DEBUG"));
  // Built-in symbols don't come from the list of defines, so undefining them has no effect.
  c.SetIsDefined(QStringLiteral("WIN32"), false);
  c.SetIsDefined(QStringLiteral("VER360"), false);
  EXPECT_TRUE(c.IsDefined(u"WIN32"));
  EXPECT_TRUE(c.IsDefined(u"VER360"));
}

TEST(CompilerContext, ListsAreSemicolonSeparatedAndTrimmed) {
  TCompilerContext c;
  // Five parts become three: the blanks around DEBUG go, the empty part is dropped, and the last a
  // repeats A. The result is sorted without regard to case.
  c.SetDefines(QStringLiteral("A; DEBUG ;;b;a"));
  EXPECT_EQ(c.Defines(), QStringLiteral("A;b;DEBUG"));
  EXPECT_TRUE(c.IsDefined(u"DEBUG"));
  EXPECT_FALSE(c.IsDefined(u""));
  // Setting the list replaces it; nothing is added to what was there.
  c.SetDefines(QStringLiteral("X"));
  EXPECT_EQ(c.Defines(), QStringLiteral("X"));

  // Unlike the defines, this list keeps its order and its duplicates. An expression found in it
  // counts as true, whatever its case.
  c.SetIfExpressions(QStringLiteral("Foo>1; Declared(Bar);Foo>1"));
  EXPECT_EQ(c.IfExpressions(), QStringLiteral("Foo>1;Declared(Bar);Foo>1"));
  EXPECT_TRUE(c.IsIfExpression(QStringLiteral("Declared(Bar)")));
  EXPECT_TRUE(c.IsIfExpression(QStringLiteral("DECLARED(BAR)")));
  EXPECT_FALSE(c.IsIfExpression(QStringLiteral("Declared(Baz)")));
}

struct TIfCase {
  const char16_t* Expression;
  bool Result;
};

void PrintTo(const TIfCase& C, std::ostream* Os) { *Os << QString::fromUtf16(C.Expression).toStdString(); }

class CompilerContextIfExpression : public testing::TestWithParam<TIfCase> {};

// The context is a fresh one, so both version names stand for 36 in the cases below.
TEST_P(CompilerContextIfExpression, ComparesTheVersionNumber) {
  TCompilerContext c;
  EXPECT_EQ(c.IsIfExpression(Q(GetParam().Expression)), GetParam().Result);
}

// Only a version name, an operator and a plain decimal number, in this order, are compared.
// CompilerVersion>36.0 is false because 36 is equal, and RTLVersion>35.5 is true. Anything else
// gives false without an error: the sides swapped, a hexadecimal number, an unknown name or =>. A
// bound of 0 gives false as well.
INSTANTIATE_TEST_SUITE_P(
    Delphi12, CompilerContextIfExpression,
    testing::Values(TIfCase{u"CompilerVersion>=36", true}, TIfCase{u"CompilerVersion>36.0", false},
                    TIfCase{u"RTLVersion<>30", true}, TIfCase{u"COMPILERVERSION<37", true},
                    TIfCase{u"CompilerVersion<=36", true}, TIfCase{u"CompilerVersion=36", true},
                    TIfCase{u"rtlversion>35.5", true}, TIfCase{u"CompilerVersion>=0", false},
                    TIfCase{u"SomeVar>=1", false}, TIfCase{u"CompilerVersion>=36.5", false},
                    TIfCase{u"CompilerVersion=>36", false}, TIfCase{u"CompilerVersion>=$24", false},
                    TIfCase{u"CompilerVersion>=X", false}, TIfCase{u"CompilerVersion", false},
                    TIfCase{u"36<=CompilerVersion", false}, TIfCase{u"", false},
                    TIfCase{u"CompilerVersion>='36", false}));

TEST(CompilerContext, SwitchesAndTheirText) {
  TCompilerContext c;
  c.SetSwitches(u'R', 1);
  EXPECT_EQ(c.SwitchAsStr(u'R'), QStringLiteral("R+"));
  // The commas on both sides make sure that R+ stands as an entry of its own.
  EXPECT_NE(c.CompilerSwitches().indexOf(QStringLiteral(",R+,")), -1);
  c.SetSwitches(u'Y', 1);
  EXPECT_EQ(c.SwitchAsStr(u'Y'), QStringLiteral("Y+"));
  c.SetSwitches(u'A', 4);
  EXPECT_EQ(c.SwitchAsStr(u'A'), QStringLiteral("A4"));
  // Lower case names the same switch; anything else names none and is never written.
  c.SetSwitches(u'q', 1);
  EXPECT_EQ(c.Switches(u'Q'), 1);
  const QString before = c.CompilerSwitches();
  // The characters @ and [ come right before A and right after Z, so they catch a range check that
  // is off by one. The value 99 must not show up anywhere, which the comparison with the earlier
  // text confirms.
  for (const char16_t bad : {u'@', u'[', u'0', u'\0', u'\xFFFF', u'\x00C4'}) {
    c.SetSwitches(QChar(bad), 99);
    EXPECT_EQ(c.Switches(QChar(bad)), 0);
    EXPECT_EQ(c.SwitchAsStr(QChar(bad)), QString());
  }
  EXPECT_EQ(c.CompilerSwitches(), before);
}

TEST(CompilerContext, SetCompilerSwitchesStartsFromTheDefaults) {
  TCompilerContext c;
  c.SetSwitches(u'B', 1);
  // B was switched on before but isn't named in this text, so it returns to its default. Only R
  // and A differ from a fresh context afterwards.
  c.SetCompilerSwitches(QStringLiteral("{$R+,A4}"));
  TCompilerContext expected;
  expected.SetSwitches(u'R', 1);
  expected.SetSwitches(u'A', 4);
  EXPECT_EQ(c.CompilerSwitches(), expected.CompilerSwitches());

  // The text of a whole switch set reads back as it was written.
  TCompilerContext other;
  other.SetSwitches(u'Y', 0);
  other.SetSwitches(u'Z', 4);
  other.SetSwitches(u'C', 0);
  c.SetCompilerSwitches(other.CompilerSwitches());
  EXPECT_EQ(c.CompilerSwitches(), other.CompilerSwitches());
}

TEST(CompilerContext, SetCompilerSwitchesRejectsTextThatIsNoSwitchDirective) {
  // The text must be one closed switch directive. Conditional directives, an unclosed brace and a
  // directive inside a line comment are refused, and they are refused before anything is changed:
  // B keeps the value set above.
  for (const char16_t* text : {u"", u"R+", u"{$R+", u"(*$R+", u"{$IFDEF X}", u"{$ELSE}", u"{$ENDIF}", u"// {$R+}"}) {
    TCompilerContext c;
    c.SetSwitches(u'B', 1);
    const QString before = c.CompilerSwitches();
    EXPECT_THROW(c.SetCompilerSwitches(Q(text)), EAssertionFailed) << QString::fromUtf16(text).toStdString();
    EXPECT_EQ(c.CompilerSwitches(), before);
  }
}

TEST(CompilerContext, AssignCopiesEverythingAndResetKeepsTheVersion) {
  TCompilerContext a;
  a.SetDefines(QStringLiteral("DEBUG;X"));
  a.SetIfExpressions(QStringLiteral("Foo>1"));
  a.SetSwitches(u'R', 1);
  a.SetCompilerVersion(dcmpDelphi10Win32);
  TCompilerContext b;
  b.Assign(&a);
  EXPECT_EQ(b.Defines(), a.Defines());
  EXPECT_EQ(b.IfExpressions(), a.IfExpressions());
  EXPECT_EQ(b.CompilerSwitches(), a.CompilerSwitches());
  EXPECT_EQ(b.CompilerVersion(), dcmpDelphi10Win32);

  // Clears defines, expressions and switches but not the version, so a reset context is not the
  // same as a new one.
  b.Reset();
  EXPECT_EQ(b.Defines(), QString());
  EXPECT_EQ(b.IfExpressions(), QString());
  EXPECT_EQ(b.CompilerSwitches(), TCompilerContext().CompilerSwitches());
  EXPECT_EQ(b.CompilerVersion(), dcmpDelphi10Win32);
  EXPECT_EQ(a.Defines(), QStringLiteral("DEBUG;X"));  // a copy, not shared

  // A string list can be passed to Assign, yet it is no context, so the conversion fails with an
  // exception.
  TStringList notAContext;
  EXPECT_THROW(b.Assign(&notAContext), EConvertError);
}

// --- preprocessing tokenizer -----------------------------------------------------------------

class Preprocessor : public testing::Test {
protected:
  Preprocessor() : T(TPreprocessedPascalTokenizer::Create()) {
    // With this setting off, the class hands out directives like a plain tokenizer and evaluates
    // nothing.
    T->SetParserEvaluatesConditions(true);
    // Having a handler also changes the flow: the error is collected and reading goes on, where
    // without one an exception would be raised.
    T->OnConditionError = [this](const QString& Msg) { Errors << Msg; };
  }

  // The tokens of Code, one blank between each two.
  QString Read(const QString& Code) {
    // Loading doesn't reset the context or the open conditions, and Errors grows too. Two calls in
    // one test therefore act like one text continued.
    T->LoadCode(Code);
    return ReadRest();
  }
  QString ReadRest() {
    QStringList tokens;
    // Turns an endless stream of tokens into a failed test instead of a hang.
    for (int guard = 0; T->ReadToken() != tkNone; ++guard) {
      if (guard > 10000) {
        ADD_FAILURE() << "no end of text";
        break;
      }
      tokens << T->Token();
    }
    return tokens.join(u' ');
  }

  std::unique_ptr<TPreprocessedPascalTokenizer> T;
  QStringList Errors;
};

struct TCodeCase {
  const char16_t* Defines;
  const char16_t* Code;
  const char16_t* Tokens;
};

void PrintTo(const TCodeCase& C, std::ostream* Os) { *Os << QString::fromUtf16(C.Code).toStdString(); }

// Uses WithParamInterface because the fixture already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class PreprocessorTable : public Preprocessor, public testing::WithParamInterface<TCodeCase> {};

TEST_P(PreprocessorTable, HandsOnlyActiveCode) {
  T->Context()->SetDefines(Q(GetParam().Defines));
  EXPECT_EQ(Read(Q(GetParam().Code)), Q(GetParam().Tokens));
  EXPECT_EQ(Errors, QStringList());
  // Back to true at the end, so conditions that were opened have been closed again.
  EXPECT_TRUE(T->CurCondition());
}

// Once a branch was taken, later ones stay closed: with X defined, the ELSEIF True is skipped, and
// a second ELSE doesn't open again. Inactive code is still read as tokens, so an ENDIF inside a
// comment there doesn't count, and an unclosed string does no harm. Only the first name of a
// directive matters: {$IFDEF X.Y} tests X. A longer word such as {$IFDEFX} is no condition and
// comes out as a token, as do DEFINE and UNDEF without a name.
INSTANTIATE_TEST_SUITE_P(
    Conditions, PreprocessorTable,
    testing::Values(
        TCodeCase{u"", u"{$IFDEF X} a {$ELSE} b {$ENDIF} c", u"b c"},
        TCodeCase{u"X", u"{$IFDEF X} a {$ELSE} b {$ENDIF} c", u"a c"},
        TCodeCase{u"x", u"{$ifdef X} a {$else} b {$endif} c", u"a c"},
        TCodeCase{u"", u"{$IFNDEF X} a {$ELSE} b {$ENDIF} c", u"a c"},
        TCodeCase{u"", u"{$IF DEFINED(X) OR (CompilerVersion >= 36)} a {$IFEND}", u"a"},
        TCodeCase{u"", u"{$IF defined(X) and (CompilerVersion >= 36)} a {$ELSE} b {$ENDIF}", u"b"},
        TCodeCase{u"", u"{$IFDEF X} {$IFDEF Y} a {$ELSE} b {$ENDIF} {$ENDIF} c", u"c"},
        TCodeCase{u"X", u"{$IFDEF X} {$IFDEF Y} a {$ELSE} b {$ENDIF} {$ENDIF} c", u"b c"},
        TCodeCase{u"", u"{$IFDEF X} a {$ELSEIF True} b {$ELSE} c {$ENDIF}", u"b"},
        TCodeCase{u"X", u"{$IFDEF X} a {$ELSEIF True} b {$ELSE} c {$ENDIF}", u"a"},
        TCodeCase{u"", u"{$IF CompilerVersion >= 37} a {$ELSEIF CompilerVersion >= 36} b {$ELSEIF True} c {$ELSE} d {$IFEND}", u"b"},
        TCodeCase{u"", u"{$IF NOT NOT DEFINED(MSWINDOWS)} a {$IFEND} b", u"a b"},
        TCodeCase{u"", u"{$DEFINE Foo}{$IFDEF FOO} a {$ENDIF}", u"a"},
        TCodeCase{u"", u"{$IFDEF X}{$DEFINE Foo}{$ENDIF}{$IFDEF Foo} a {$ENDIF} b", u"b"},
        TCodeCase{u"Foo", u"{$UNDEF foo}{$IFDEF Foo} a {$ENDIF} b", u"b"},
        TCodeCase{u"", u"(*$IFDEF X*) a (*$ENDIF*) b", u"b"},
        TCodeCase{u"X", u"(*$IFDEF X*) a (*$ELSE*) b (*$ENDIF*)", u"a"},
        TCodeCase{u"", u"{$IFDEF X}\r\nx := 'open string;\r\n{$ENDIF} b", u"b"},
        TCodeCase{u"", u"{$IFDEF X} (* {$ENDIF} *) a {$ENDIF} b", u"b"},
        TCodeCase{u"", u"{$IFDEF X} // {$ENDIF}\r\n a {$ENDIF} b", u"b"},
        TCodeCase{u"", u"{$IFDEF X} a {$ELSE} b {$ELSE} c {$ENDIF}", u"b"},
        TCodeCase{u"", u"a {$IFDEF X} {$R+} {$MESSAGE 'x'} {$ENDIF} b", u"a b"},
        TCodeCase{u"", u"a {$MESSAGE 'x'} {$R+} b", u"a {$MESSAGE 'x'} {$R+} b"},
        TCodeCase{u"", u"{$IFDEF X}\r\n{$IFDEF\r\n Y}\r\n{$ENDIF}\r\n{$ENDIF} b", u"b"},
        // The forms of the common directives, each read as the directive's tokens read.
        TCodeCase{u"X", u"{$ IFDEF\tX  junk } a {$ENDIF (*x*)} b", u"a b"},
        TCodeCase{u"X", u"{$IFDEF X.Y} a {$ELSE junk} b {$ENDIF}", u"a"},
        TCodeCase{u"X", u"{$IFDEF X_1} a {$ENDIF} b", u"b"},
        TCodeCase{u"X", u"{$IFDEF X\u00C4} a {$ENDIF} b", u"b"},
        TCodeCase{u"X\u00C4", u"{$IFDEF X\u00C4} a {$ENDIF} b", u"a b"},
        TCodeCase{u"\u00E4", u"{$IFDEF \u00E4} a {$ENDIF} b", u"a b"},
        TCodeCase{u"X", u"{$IFNDEF X}{$ELSE} a {$IFEND} b", u"a b"},
        TCodeCase{u"X", u"{$IFDEFX} a {$ENDIFX} b", u"{$IFDEFX} a {$ENDIFX} b"},
        TCodeCase{u"", u"{$(*x*)ENDIF} a", u"{$(*x*)ENDIF} a"},
        TCodeCase{u"", u"{$define x y}{$ifdef X} a {$endif}{$ifdef Y} b {$endif}", u"a"},
        TCodeCase{u"", u"{$DEFINE X\u00C4}{$IFDEF X} a {$ENDIF}{$IFDEF x\u00C4} b {$ENDIF}", u"b"},
        TCodeCase{u"", u"{$DEFINE}{$UNDEF} a", u"{$DEFINE} {$UNDEF} a"},
        TCodeCase{u"X", u"{$UNDEF\r\n  X}{$IFDEF X} a {$ENDIF} b", u"b"},
        TCodeCase{u"", u"{$DEFINE A234567890123456789012345678901234567890123456789012345678901234567890}"
                       u"{$IFDEF a234567890123456789012345678901234567890123456789012345678901234567890} a {$ENDIF}",
                  u"a"},
        TCodeCase{u"", u"{$I} {$INCLUDE} {$Ix.inc} a", u"{$I} {$INCLUDE} {$Ix.inc} a"}));

TEST_F(Preprocessor, SwitchesAreRecordedAndStillReturned) {
  // The switch directive takes effect for the IFOPT that follows and is still handed out, whereas
  // the conditional directives themselves are swallowed.
  EXPECT_EQ(Read(QStringLiteral("{$R+} {$IFOPT R+} a {$ENDIF} {$IFOPT R-} b {$ENDIF}")), QStringLiteral("{$R+} a"));
  EXPECT_EQ(T->Context()->Switches(u'R'), 1);
}

struct TSwitchCase {
  const char16_t* Code;
  char16_t Switch;
  int Value;  // expected value after the directive
};

void PrintTo(const TSwitchCase& C, std::ostream* Os) { *Os << QString::fromUtf16(C.Code).toStdString(); }

class PreprocessorSwitches : public Preprocessor, public testing::WithParamInterface<TSwitchCase> {};

// The tokens read are of no interest here. Reading is what runs the directives, and the context is
// looked at afterwards.
TEST_P(PreprocessorSwitches, SetTheContext) {
  Read(Q(GetParam().Code));
  EXPECT_EQ(T->Context()->Switches(GetParam().Switch), GetParam().Value) << QString::fromUtf16(GetParam().Code).toStdString();
  EXPECT_EQ(Errors, QStringList());
}

// Values that are not allowed end differently by form: {$Z8} leaves the default 1, but
// {$MINENUMSIZE 8} gives 4, and {$ALIGN 3} and {$A12} end at 8. In {$R+,Foo,Q+} the entry before
// the bad one takes effect and the one after it doesn't, so R is 1 and Q is 0. A switch in an
// inactive branch changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Switches, PreprocessorSwitches,
    testing::Values(TSwitchCase{u"{$ALIGN 4}", u'A', 4}, TSwitchCase{u"{$MINENUMSIZE ON}", u'Z', 4},
                    TSwitchCase{u"{$RANGECHECKS ON}{$RANGECHECKS OFF}", u'R', 0},
                    TSwitchCase{u"{$rangechecks on}", u'R', 1}, TSwitchCase{u"{$ALIGN OFF}", u'A', 1},
                    TSwitchCase{u"{$ALIGN 16}", u'A', 16}, TSwitchCase{u"{$ALIGN 3}", u'A', 8},
                    TSwitchCase{u"{$MINENUMSIZE 8}", u'Z', 4}, TSwitchCase{u"{$MINENUMSIZE 2}", u'Z', 2},
                    TSwitchCase{u"{$REFERENCEINFO ON}", u'Y', 1}, TSwitchCase{u"{$BOOLEVAL maybe}", u'B', 0},
                    TSwitchCase{u"{$A16}", u'A', 16}, TSwitchCase{u"{$A4}", u'A', 4}, TSwitchCase{u"{$A-}", u'A', 1},
                    TSwitchCase{u"{$A+}", u'A', 8}, TSwitchCase{u"{$A12}", u'A', 8}, TSwitchCase{u"{$A4 }", u'A', 4},
                    TSwitchCase{u"{$Z4}", u'Z', 4}, TSwitchCase{u"{$Z+}", u'Z', 4}, TSwitchCase{u"{$Z8}", u'Z', 1},
                    TSwitchCase{u"{$Y-}", u'Y', 0}, TSwitchCase{u"{$Y-}{$YD}", u'Y', 'D'},
                    TSwitchCase{u"{$Q+,r+}", u'R', 1}, TSwitchCase{u"{$Q+,R+}", u'Q', 1},
                    TSwitchCase{u"{$R+,Foo,Q+}", u'Q', 0}, TSwitchCase{u"{$R+,Foo,Q+}", u'R', 1},
                    TSwitchCase{u"{$IFDEF X}{$R+}{$RANGECHECKS ON}{$ENDIF}", u'R', 0},
                    TSwitchCase{u"{$IFDEF X}{$ELSE}{$R+}{$ENDIF}", u'R', 1}));

TEST_F(Preprocessor, LegacyIfEndPairsIfWithIfEnd) {
  // With this symbol defined, an IF is closed only by IFEND, and an IFDEF only by ENDIF.
  T->Context()->SetIsDefined(QStringLiteral("LEGACYIFEND"), true);
  // The ENDIF is reported and dropped but doesn't close the IF, which is true, so b still comes
  // out. It starts at column 14, after the 10 characters of the first directive, the a and two
  // blanks.
  EXPECT_EQ(Read(QStringLiteral("{$IF True} a {$ENDIF} b {$IFEND} c")), QStringLiteral("a b c"));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Unmatched conditional define at line 1; column 14")));
  Errors.clear();
  // Here the condition is false. The IFEND doesn't end it, so b stays hidden until the ENDIF.
  EXPECT_EQ(Read(QStringLiteral("{$IFDEF X} a {$IFEND} b {$ENDIF} c")), QStringLiteral("c"));
  EXPECT_EQ(Errors.size(), 1);
}

// The message gives line and column, then a line break and the source line. A stray ELSE is handed
// on as a token, unlike a stray ENDIF, which disappears.
TEST_F(Preprocessor, ConditionErrorsCarryThePlaceAndTheLine) {
  EXPECT_EQ(Read(QStringLiteral("a\r\nb\r\n{$ELSE} c\r\n")), QStringLiteral("a b {$ELSE} c"));
  EXPECT_EQ(Errors, QStringList{QStringLiteral("Unmatched ELSE at line 3; column 1\r\n{$ELSE} c")});
}

TEST_F(Preprocessor, ConditionErrorsQuoteOnlyAPieceOfALongLine) {
  // A one-line text with thousands of stray directives: each message quotes the part of the
  // line around its own directive, so the messages grow with their number, not its square.
  const QString line = QStringLiteral("x := 1; ") + QStringLiteral("{$ENDIF}").repeated(3000) + QStringLiteral(" y");
  Read(line);
  ASSERT_EQ(Errors.size(), 3000);
  for (const int i : {0, 1500, 2999}) {
    const QString& msg = Errors[i];
    // The code before the first directive takes 8 columns, and each directive is 8 characters
    // long. The one with index 1500 therefore starts at column 12009.
    const int column = 9 + 8 * i;
    const QString head = QStringLiteral("Unmatched conditional define at line 1; column %1\r\n").arg(column);
    ASSERT_TRUE(msg.startsWith(head)) << msg.left(80).toStdString();
    const QString quoted = msg.mid(head.size());
    // At most 256 characters of the line, plus three dots at each end where it was cut.
    EXPECT_LE(quoted.size(), 256 + 6);
    // The first message begins at the start of the line and the last one reaches its end, so those
    // ends have no dots.
    EXPECT_EQ(quoted.startsWith(QStringLiteral("...")), i > 0);
    EXPECT_EQ(quoted.endsWith(QStringLiteral("...")), i < 2999);
    EXPECT_TRUE(quoted.contains(QStringLiteral("{$ENDIF}{$ENDIF}")));
  }
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("\r\nx := 1; {$ENDIF}{$ENDIF}")));
  EXPECT_TRUE(Errors[2999].endsWith(QStringLiteral("{$ENDIF} y")));
}

struct TErrorCase {
  const char16_t* Code;
  const char16_t* Tokens;
  const char* Message;
};

void PrintTo(const TErrorCase& C, std::ostream* Os) { *Os << QString::fromUtf16(C.Code).toStdString(); }

class PreprocessorErrors : public Preprocessor, public testing::WithParamInterface<TErrorCase> {};

// A single error, and the rest of the text is still read.
TEST_P(PreprocessorErrors, ReportAndGoOn) {
  EXPECT_EQ(Read(Q(GetParam().Code)), Q(GetParam().Tokens));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith(QString::fromLatin1(GetParam().Message) + QStringLiteral(" at line 1; column ")))
      << Errors[0].toStdString();
}

// What follows a bad directive depends on its kind. After a bad IFDEF or IFNDEF the directive
// comes out as a token and the code behind it stays active. A bad IFOPT counts as a false
// condition: the a is hidden and the ENDIF closes it. A stray ELSEIF is handed on, while a stray
// ENDIF or IFEND is dropped. The name must come first, so even a comment before it makes an IFDEF
// bad.
INSTANTIATE_TEST_SUITE_P(
    Errors, PreprocessorErrors,
    testing::Values(TErrorCase{u"{$IFDEF} a", u"{$IFDEF} a", "Bad IFDEF condition"},
                    TErrorCase{u"{$IFDEF 'X'} a", u"{$IFDEF 'X'} a", "Bad IFDEF condition"},
                    TErrorCase{u"{$IFDEF (*X*) X} a", u"{$IFDEF (*X*) X} a", "Bad IFDEF condition"},
                    TErrorCase{u"{$IFNDEF &X} a", u"{$IFNDEF &X} a", "Bad IFNDEF condition"},
                    TErrorCase{u"{$IFNDEF 1} a", u"{$IFNDEF 1} a", "Bad IFNDEF condition"},
                    TErrorCase{u"{$IFOPT} a {$ENDIF} b", u"b", "Bad IFOPT condition"},
                    TErrorCase{u"{$IFOPT R*} a {$ENDIF} b", u"b", "Bad IFOPT condition"},
                    TErrorCase{u"{$IFOPT RR+} a {$ENDIF} b", u"b", "Bad IFOPT condition"},
                    TErrorCase{u"{$ELSEIF True} a", u"{$ELSEIF True} a", "Unmatched ELSEIF"},
                    TErrorCase{u"a {$ENDIF} b", u"a b", "Unmatched conditional define"},
                    TErrorCase{u"a {$IFEND} b", u"a b", "Unmatched conditional define"}));

TEST_F(Preprocessor, WithoutHandlerConditionErrorsRaise) {
  T->OnConditionError = nullptr;
  T->LoadCode(QStringLiteral("a {$ENDIF} b"));
  EXPECT_EQ(T->ReadToken(), tkIdent);
  // The directive has been read past when the exception is raised, so a caller can catch it and
  // read on; the next token is b.
  EXPECT_THROW(T->ReadToken(), ECompilationConditionError);
  EXPECT_EQ(T->ReadToken(), tkIdent);
  EXPECT_EQ(T->Token(), QStringLiteral("b"));
}

TEST_F(Preprocessor, ErrorTokensCountInActiveCodeOnly) {
  // There are two unclosed strings, one in the inactive part and one in active code. Only the
  // second one raises.
  T->LoadCode(QStringLiteral("{$IFDEF X} 'open\r\n{$ENDIF} a 'open\r\nb"));
  EXPECT_EQ(T->ReadToken(), tkIdent);
  EXPECT_THROW(T->ReadToken(), ETokenError);
  // Skipping the inactive string must not leave the setting changed.
  EXPECT_FALSE(T->UseErrorToken());
  EXPECT_EQ(T->ReadToken(), tkIdent);
  EXPECT_EQ(T->Token(), QStringLiteral("b"));

  T->SetUseErrorToken(true);
  T->LoadCode(QStringLiteral("a 'open"));
  T->ReadToken();
  // With error tokens in use, the same mistake comes back as a token and nothing is raised.
  EXPECT_EQ(T->ReadToken(), tkError);
}

TEST_F(Preprocessor, NoMoreTokensOnlyAtTheEndOfTheWholeText) {
  T->SetUseENoMoreTokens(true);
  // The include gives a text of a single token. Its end is not the end of the whole text, so the
  // exception has to wait until a has been read too.
  T->OnResolveInclude = [](QString&, QString& Code) {
    Code = QStringLiteral("i");
    return true;
  };
  T->LoadCode(QStringLiteral("{$I x.inc} a"));
  EXPECT_EQ(T->ReadToken(), tkIdent);
  EXPECT_EQ(T->Token(), QStringLiteral("i"));
  EXPECT_EQ(T->ReadToken(), tkIdent);
  EXPECT_EQ(T->Token(), QStringLiteral("a"));
  EXPECT_THROW(T->ReadToken(), ENoMoreTokens);
  EXPECT_TRUE(T->UseENoMoreTokens());
}

TEST_F(Preprocessor, WithoutParserEvaluatesConditionsItIsThePlainTokenizer) {
  T->SetParserEvaluatesConditions(false);
  bool resolved = false;
  // Notes any call. The directive must come out as a token without the handler being asked.
  T->OnResolveInclude = [&resolved](QString&, QString&) { return resolved = true; };
  EXPECT_EQ(Read(QStringLiteral("{$IFDEF X} a {$I x.inc} {$ENDIF}")), QStringLiteral("{$IFDEF X} a {$I x.inc} {$ENDIF}"));
  EXPECT_FALSE(resolved);
}

TEST_F(Preprocessor, AFilterOfDirectivesHidesThemFromConditionalCompilation) {
  // The filter works before the conditions are looked at. The IFDEF is dropped unseen, so a is
  // returned although X is not defined.
  T->SetFilter(TTokens{tkDirective, tkComment});
  EXPECT_EQ(Read(QStringLiteral("{$IFDEF X} a { c } {$ENDIF} b")), QStringLiteral("a b"));
}

TEST_F(Preprocessor, PrevTokenIsTheLastTokenReadPast) {
  T->LoadCode(QStringLiteral("{$IFDEF X} a b {$ENDIF} c"));
  T->ReadToken();
  EXPECT_EQ(T->Token(), QStringLiteral("c"));
  // Gives the last token passed in the text, even if it was skipped or swallowed, and not the last
  // one handed to the caller.
  EXPECT_EQ(T->PrevToken(), QStringLiteral("{$ENDIF}"));
}

TEST_F(Preprocessor, LoadCodeKeepsTheConditionsAndTheFacadeStartsClean) {
  // Leaves an IFDEF open on purpose. The next text starts inside it, so its b is hidden up to the
  // ENDIF.
  EXPECT_EQ(Read(QStringLiteral("{$IFDEF X} a")), QString());
  EXPECT_EQ(Read(QStringLiteral("b {$ENDIF} c")), QStringLiteral("c"));

  TPascalPreprocessor pp;
  pp.LoadCode(QStringLiteral("{$IFDEF X} {$IFDEF Y} a"));
  EXPECT_EQ(pp.ReadToken(), tkNone);
  EXPECT_EQ(pp.Tokenizer()->Conditions().size(), 2u);
  // Loading through TPascalPreprocessor drops the two conditions still open, so b is active at
  // once. Its tokenizer on its own would have kept them.
  pp.LoadCode(QStringLiteral("b"));
  EXPECT_EQ(pp.ReadToken(), tkIdent);
  EXPECT_EQ(pp.Token(), QStringLiteral("b"));
  EXPECT_EQ(pp.ReadToken(), tkNone);
  EXPECT_EQ(pp.ReadToken(), tkNone);
}

TEST_F(Preprocessor, ContextIsCopiedNotTakenOver) {
  TCompilerContext context;
  context.SetDefines(QStringLiteral("X"));
  // The tokenizer works on its own copy, so the DEFINE in the code reaches that copy and not the
  // object passed in.
  T->SetContext(&context);
  EXPECT_EQ(Read(QStringLiteral("{$IFDEF X} a {$ENDIF} {$DEFINE Y}")), QStringLiteral("a"));
  EXPECT_TRUE(T->Context()->IsDefined(u"Y"));
  EXPECT_FALSE(context.IsDefined(u"Y"));

  TPascalPreprocessor pp;
  pp.SetContext(&context);
  pp.LoadCode(QStringLiteral("{$IFDEF X} a {$ENDIF}"));
  EXPECT_TRUE(pp.ReadIdent());
  EXPECT_EQ(pp.Token(), QStringLiteral("a"));
}

TEST(PascalPreprocessor, ReadIdentPathReadsThroughConditions) {
  TPascalPreprocessor pp;
  pp.LoadCode(QStringLiteral("uses {$IFDEF X} Foo, {$ENDIF} System.{$IFDEF MSWINDOWS}Win{$ELSE}Posix{$ENDIF}.Utils;"));
  EXPECT_TRUE(pp.ReadIdent());
  QString path;
  // Starts at the next token and takes in each dot and identifier that follows, across the
  // directives between them. Foo and Posix lie in inactive branches, which leaves
  // System.Win.Utils. The token that ends the path, the semicolon, stays current.
  EXPECT_TRUE(pp.ReadIdentPath(path));
  EXPECT_EQ(path, QStringLiteral("System.Win.Utils"));
  EXPECT_EQ(pp.Token(), QStringLiteral(";"));
  EXPECT_TRUE(pp.ReadSymbol(u"") == false);
  EXPECT_EQ(pp.TokenKind(), tkNone);
}

// --- include files -------------------------------------------------------------------------

class PreprocessorIncludes : public Preprocessor {
protected:
  PreprocessorIncludes() {
    // The handler gets the name as written in the directive. It returns true with the text in Code
    // and may replace the name by the resolved one, which the enter and leave events and
    // CurrentFileName then report. Returning false means the file wasn't found.
    T->OnResolveInclude = [this](QString& FileName, QString& Code) {
      Asked << FileName;
      const auto it = Files.find(FileName);
      if (it == Files.end()) return false;
      Code = it->second;
      FileName = QStringLiteral("/inc/") + FileName;
      return true;
    };
    T->OnIncludeEnter = [this](const QString& FileName) { Events << QStringLiteral("enter ") + FileName; };
    T->OnIncludeLeave = [this](const QString& FileName) { Events << QStringLiteral("leave ") + FileName; };
  }

  // Maps the name as a directive writes it to the text of the file. The match is exact, case
  // included.
  std::map<QString, QString> Files;
  QStringList Asked;
  QStringList Events;
};

TEST_F(PreprocessorIncludes, IncludedTextIsReadInPlaceOfTheDirective) {
  Files[QStringLiteral("inc.pas")] = QStringLiteral("i1\r\ni2");
  // The tokenizer can't know where its main text comes from, so the name is given here and comes
  // back once the include ends.
  T->SetCurrentFileName(QStringLiteral("/src/main.pas"));
  T->LoadCode(QStringLiteral("x\r\n  {$I 'inc.pas'} y\r\nz"));
  QStringList tokens;
  QStringList files;
  QStringList places;
  while (T->ReadToken() != tkNone) {
    tokens << T->Token();
    files << T->CurrentFileName();
    places << QStringLiteral("%1:%2").arg(T->LineNr()).arg(T->TokenStartPos());
  }
  EXPECT_EQ(tokens.join(u' '), QStringLiteral("x i1 i2 y z"));
  const QString main = QStringLiteral("/src/main.pas");
  const QString inc = QStringLiteral("/inc/inc.pas");
  EXPECT_EQ(files, (QStringList{main, inc, inc, main, main}));
  // Inside the include, lines and columns count from its own start, so i1 is at 1:1 and i2 at 2:1.
  // Back in the main text, y is at column 18: two blanks, 14 characters of directive and one blank
  // come before it.
  EXPECT_EQ(places.join(u' '), QStringLiteral("1:1 1:1 2:1 2:18 3:1"));
  EXPECT_EQ(Events, (QStringList{QStringLiteral("enter /inc/inc.pas"), QStringLiteral("leave /inc/inc.pas")}));
  // After the end these refer to the main text again, which has three lines, and not to the
  // include.
  EXPECT_EQ(T->LineNr(), 3);
  EXPECT_EQ(T->Lines()->Count(), 3);
  EXPECT_EQ(Errors, QStringList());
}

TEST_F(PreprocessorIncludes, NamesAreTakenAsWritten) {
  Files[QStringLiteral("My File.Inc")] = QStringLiteral("a");
  Files[QStringLiteral("it's.inc")] = QStringLiteral("b");
  Files[QStringLiteral("Sub\\c.inc")] = QStringLiteral("c");
  // A doubled quote inside a quoted name stands for one. A backslash is kept, and the blank before
  // the closing brace isn't part of an unquoted name.
  EXPECT_EQ(Read(QStringLiteral("{$INCLUDE 'My File.Inc'} {$i 'it''s.inc'} {$I Sub\\c.inc }")), QStringLiteral("a b c"));
  EXPECT_EQ(Asked, (QStringList{QStringLiteral("My File.Inc"), QStringLiteral("it's.inc"), QStringLiteral("Sub\\c.inc")}));
}

TEST_F(PreprocessorIncludes, UnresolvedOrEmptyIncludesPassTheDirectiveOn) {
  // The handler finds this file, but its text is empty. That is treated like a file not found: the
  // directive comes out as a token and no enter or leave event is raised.
  Files[QStringLiteral("empty.inc")] = QString();
  EXPECT_EQ(Read(QStringLiteral("{$I missing.inc} {$I empty.inc} {$I ''} {$INCLUDE} a")),
            QStringLiteral("{$I missing.inc} {$I empty.inc} {$I ''} {$INCLUDE} a"));
  EXPECT_EQ(Events, QStringList());
  EXPECT_EQ(Errors, QStringList());
}

TEST_F(PreprocessorIncludes, IncludesInInactiveCodeAreNotRead) {
  Files[QStringLiteral("a.inc")] = QStringLiteral("a");
  EXPECT_EQ(Read(QStringLiteral("{$IFDEF X} {$I a.inc} {$ENDIF} b")), QStringLiteral("b"));
  // The handler isn't even asked, so a missing file in an inactive branch can do no harm.
  EXPECT_EQ(Asked, QStringList());
}

TEST_F(PreprocessorIncludes, ConditionsStayOpenAcrossIncludeFiles) {
  Files[QStringLiteral("open.inc")] = QStringLiteral("{$IFDEF X} hidden");
  Files[QStringLiteral("nested.inc")] = QStringLiteral("n1 {$I deeper.inc} n2");
  Files[QStringLiteral("deeper.inc")] = QStringLiteral("d");
  // The IFDEF opened inside open.inc still hides the word more in the main text, until the ENDIF
  // found there. The nested include shows the return to the middle of the outer one: n2 follows d.
  EXPECT_EQ(Read(QStringLiteral("{$I open.inc} more {$ENDIF} {$I nested.inc} end")), QStringLiteral("n1 d n2 end"));
  EXPECT_EQ(Errors, QStringList());
  // Each include that was entered has been left again.
  EXPECT_EQ(T->IncludeDepth(), 0);
}

TEST_F(PreprocessorIncludes, AFileThatIncludesItselfEndsWithAnError) {
  Files[QStringLiteral("self.inc")] = QStringLiteral("s {$I self.inc} t");
  // The file is read once. Its own directive inside it is refused and comes out as a token, then t
  // and b follow as usual. The error gives the resolved name and a place within the include, where
  // the directive starts at column 3.
  EXPECT_EQ(Read(QStringLiteral("a {$I self.inc} b")), QStringLiteral("a s {$I self.inc} t b"));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Recursive include file: /inc/self.inc at line 1; column 3")));

  // A cycle through another file, without a handler: the error ends the read.
  T->OnConditionError = nullptr;
  Files[QStringLiteral("a.inc")] = QStringLiteral("{$I b.inc}");
  Files[QStringLiteral("b.inc")] = QStringLiteral("{$I a.inc}");
  T->LoadCode(QStringLiteral("{$I a.inc}"));
  // Neither a.inc nor b.inc holds a token of its own, so the very first read runs through the
  // cycle and meets the error.
  EXPECT_THROW(T->ReadToken(), ECompilationConditionError);
}

TEST_F(PreprocessorIncludes, NestingIsBounded) {
  // Every include names a new file: only the depth bound stops it.
  T->OnResolveInclude = [](QString& FileName, QString& Code) {
    // The text of f names fx, that of fx names fxx, and so on, so no file repeats and the check
    // for recursion has nothing to find.
    Code = QStringLiteral("x {$I ") + FileName + QStringLiteral("x}");
    return true;
  };
  const QString tokens = Read(QStringLiteral("{$I f}"));
  // One x per included file, and as many in the name of the file that is refused.
  EXPECT_EQ(tokens.count(u'x'), 2 * TPreprocessedPascalTokenizer::MaxIncludeDepth) << tokens.toStdString();
  // One refusal is enough, because the files already open have no further directive to try.
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Include files nested too deeply")));
}

TEST_F(PreprocessorIncludes, RepeatedIncludesAreBounded) {
  // Each level includes the next twice: without a bound this would read 2^30 files.
  int entered = 0;
  T->OnIncludeEnter = [&entered](const QString&) { ++entered; };
  T->OnResolveInclude = [](QString& FileName, QString& Code) {
    // Takes the level from the name, so f12 gives 12.
    const int level = FileName.mid(1).toInt();
    Code = level < 30 ? QStringLiteral("{$I f%1}{$I f%1}").arg(level + 1) : QStringLiteral("x");
    // Gives each level its own resolved name, so that neither call counts as a file including
    // itself.
    FileName = QStringLiteral("/inc/f%1").arg(level);
    return true;
  };
  T->LoadCode(QStringLiteral("{$I f0} end"));
  QString last;
  while (T->ReadToken() != tkNone) last = T->Token();
  // Running out of budget doesn't end the reading: refused directives pass as tokens, and the main
  // text is read to its last word.
  EXPECT_EQ(last, QStringLiteral("end"));
  // An include costs at least the fixed part, so the total budget divided by it is the highest
  // number of files that can be entered.
  EXPECT_LE(entered, TPreprocessedPascalTokenizer::MaxIncludeCost / TPreprocessedPascalTokenizer::IncludeFixedCost);
  EXPECT_FALSE(Errors.isEmpty());
  EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Too many or too large include files")));
}

TEST(PreprocessorRobustness, AnyMixOfDirectivesEnds) {
  // Fragments of conditional code in random order, include files among them that include each
  // other: every text is read to its end, with the errors reported and no exception.
  const QStringList fragments = {
      QStringLiteral("{$IFDEF A}"), QStringLiteral("{$IFNDEF B}"), QStringLiteral("{$ELSE}"),
      QStringLiteral("{$ENDIF}"), QStringLiteral("{$IFEND}"), QStringLiteral("{$ELSEIF NOT NOT A}"),
      QStringLiteral("{$IF ((DEFINED(A) OR B) AND NOT (CompilerVersion >= 36)}"), QStringLiteral("{$IF (((}"),
      QStringLiteral("{$IFOPT R+}"), QStringLiteral("{$IFOPT}"), QStringLiteral("{$DEFINE A}"),
      QStringLiteral("{$UNDEF A}"), QStringLiteral("{$I a.inc}"), QStringLiteral("{$I b.inc}"),
      QStringLiteral("{$INCLUDE 'c.inc'}"), QStringLiteral("{$A16,Z8,R+,Y}"), QStringLiteral("{$ALIGN 99}"),
      QStringLiteral("{$"), QStringLiteral("(*$IF*)"), QStringLiteral("'"), QStringLiteral("{"),
      QStringLiteral("}"), QStringLiteral("(*"), QStringLiteral("*)"), QStringLiteral("//"),
      QStringLiteral("\r\n"), QStringLiteral("x"), QStringLiteral("12.5e"), QStringLiteral("#$"),
      QStringLiteral("{$IFDEF}"), QStringLiteral("{$LEGACYIFEND ON}"), QStringLiteral("{$DEFINE LEGACYIFEND}")};
  // A fixed seed makes the 300 rounds the same in each run, so a failure can be repeated.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t N) {
    // A linear congruential step on 32 bits, where wrapping around is well defined for an unsigned
    // type. The lowest 8 bits are dropped before the remainder is taken, because the low bits of
    // such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % N;
  };
  const auto randomText = [&] {
    QString text;
    const uint32_t n = next(40);
    // The blank keeps neighbouring words apart. A lone quote or opening brace can still swallow
    // the fragments behind it, which is part of the mix.
    for (uint32_t i = 0; i < n; ++i) text += fragments[int(next(uint32_t(fragments.size())))] + QLatin1Char(' ');
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    std::map<QString, QString> files;
    for (const char* name : {"a.inc", "b.inc", "c.inc"}) files[QString::fromLatin1(name)] = randomText();
    TPascalPreprocessor pp;
    int errors = 0;
    pp.SetOnConditionError([&errors](const QString&) { ++errors; });
    pp.SetOnResolveInclude([&files](QString& FileName, QString& Code) {
      const auto it = files.find(FileName);
      if (it == files.end()) return false;
      Code = it->second;
      return true;
    });
    // Fragments such as a lone quote give broken tokens. As error tokens they are counted like
    // others, while an exception would end the round early.
    pp.Tokenizer()->SetUseErrorToken(true);
    const QString main = randomText();
    pp.LoadCode(main);
    int tokens = 0;
    while (pp.ReadToken() != tkNone && tokens < 2000000) ++tokens;
    // Reaching the limit means the text has no end within reach; the main text is printed to help
    // find the cause.
    ASSERT_LT(tokens, 2000000) << main.toStdString();
    // Reading past the end is allowed and keeps giving tkNone.
    EXPECT_EQ(pp.ReadToken(), tkNone);
  }
}

// --- include files on disk -----------------------------------------------------------------

TEST(IncludeFiles, FoundExactlyThenWithoutRegardToCase) {
  test::TempDir dir;
  const QString defs = dir.Write(QStringLiteral("Inc/Defs.inc"), QByteArray("defs"));
  // Starts with a UTF-8 byte order mark and holds a letter outside ASCII, to check the decoding
  // further down.
  const QString root = dir.Write(QStringLiteral("root.inc"), QByteArray("\xEF\xBB\xBFroot \xC3\xA4"));
  EXPECT_EQ(FindIncludeFile(QStringLiteral("Inc/Defs.inc"), dir.Path()), defs);
  // Backslashes count as folder separators, and both the folder and the file name are matched
  // without regard to case.
  EXPECT_EQ(FindIncludeFile(QStringLiteral("inc\\DEFS.INC"), dir.Path()), defs);
  // Blanks around the name are ignored, and the dot segments are resolved before the look-up.
  EXPECT_EQ(FindIncludeFile(QStringLiteral(" ./Inc/../Inc/defs.inc "), dir.Path()), defs);
  // Changes the case only below the temporary folder, whose own part of the path is put back as it
  // was. A full path needs no base folder, so that one is empty.
  EXPECT_EQ(FindIncludeFile(defs.toUpper().replace(dir.Path().toUpper(), dir.Path()), QString()), defs);
  // A drive prefix is dropped and the rest is used as a full path, so the base folder that doesn't
  // exist plays no part.
  EXPECT_EQ(FindIncludeFile(QStringLiteral("C:") + QString(defs).replace(u'/', u'\\'), QStringLiteral("/nowhere")), defs);
  EXPECT_EQ(FindIncludeFile(QStringLiteral("Inc"), dir.Path()), QString());  // a folder
  EXPECT_EQ(FindIncludeFile(QStringLiteral("missing.inc"), dir.Path()), QString());
  EXPECT_EQ(FindIncludeFile(QString(), dir.Path()), QString());

  QString name = QStringLiteral("ROOT.INC");
  QString code;
  // On success the name is replaced by the path as spelled on disk, and the text comes without its
  // byte order mark.
  EXPECT_TRUE(LoadIncludeFile(name, code, dir.Path()));
  EXPECT_EQ(name, root);
  EXPECT_EQ(code, QString::fromUtf8("root \xC3\xA4"));
}

// The kept texts give back what the file holds, whether every character fits in one byte or
// not: plain ASCII, Latin-1 letters, characters beyond U+00FF and beyond the basic plane, and
// long texts of either kind (a long one-byte text is kept packed).
TEST(IncludeFiles, ATextReadAgainFromTheCacheIsTheTextOfTheFile) {
  // Starts from empty caches, so the first round really reads the file and the count at the end
  // covers these cases.
  ReleasePreprocessorCaches();
  test::TempDir dir;
  // The 4k case is cut to exactly 4096 bytes from 400 lines of 13. Some literals are split in two
  // because a hexadecimal escape takes in every hexadecimal digit that follows; the e after \x9F
  // would otherwise become part of it.
  const struct {
    const char* Name;
    QByteArray Bytes;  // UTF-8 with a byte order mark
  } cases[] = {
      {"ascii.inc", QByteArray("const A = 1; // plain")},
      {"latin1.inc", QByteArray("\xEF\xBB\xBF{ Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9 \xC3\xBF }")},
      {"euro.inc", QByteArray("\xEF\xBB\xBF{ 5 \xE2\x82\xAC" " and \xC3\xA4 }")},
      {"astral.inc", QByteArray("\xEF\xBB\xBF{ \xF0\x9F\x98\x80 }")},
      {"long.inc", QByteArray("\xEF\xBB\xBF") + QByteArray("procedure P\xC3\xA4; { 0123456789 }\n").repeated(2000) + "end."},
      {"4k.inc", QByteArray("const B = 2;\n").repeated(400).left(4 * 1024)},
      {"long-euro.inc", QByteArray("\xEF\xBB\xBF") + QByteArray("{ 5 \xE2\x82\xAC }\n").repeated(3000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    dir.Write(QString::fromLatin1(c.Name), c.Bytes);
    // The mark is three bytes long and doesn't belong to the text. The cases without one are plain
    // ASCII.
    const QString expected = QString::fromUtf8(c.Bytes.startsWith("\xEF\xBB\xBF") ? c.Bytes.mid(3) : c.Bytes);
    for (int round = 0; round < 2; ++round) {  // read from the file, then from the cache
      QString name = QString::fromLatin1(c.Name);
      QString code;
      ASSERT_TRUE(LoadIncludeFile(name, code, dir.Path()));
      EXPECT_EQ(code, expected) << "round " << round;
    }
  }
  EXPECT_GE(IncludeFileCacheEntries(), int(std::size(cases)));  // each text kept
  ReleasePreprocessorCaches();
}

TEST(IncludeFiles, AFolderListedOnceStillSeesNewFiles) {
  test::TempDir dir;
  dir.Write(QStringLiteral("a.inc"), QByteArray("a"));
  // This failed look-up goes through the folder without regard to case. The answer must not stick:
  // the file is written next and has to be found, and once removed it must be gone again.
  EXPECT_EQ(FindIncludeFile(QStringLiteral("B.INC"), dir.Path()), QString());
  const QString b = dir.Write(QStringLiteral("b.inc"), QByteArray("b"));
  EXPECT_EQ(FindIncludeFile(QStringLiteral("B.INC"), dir.Path()), b);
  ASSERT_TRUE(QFile::remove(b));
  EXPECT_EQ(FindIncludeFile(QStringLiteral("B.INC"), dir.Path()), QString());
}

// Include files read before are not read again while they stay unchanged; a changed one is.
TEST(IncludeFiles, AChangedIncludeFileIsReadAgain) {
  test::TempDir dir;
  const QString path = dir.Write(QStringLiteral("a.inc"), QByteArray("one"));
  const auto load = [&dir] {
    // The other case forces a search of the folder, so this covers the listing as well as the
    // text.
    QString name = QStringLiteral("A.INC");
    QString code;
    return LoadIncludeFile(name, code, dir.Path()) ? code : QStringLiteral("(none)");
  };
  // Sets the time outright. Two writes in quick succession could otherwise carry the same time
  // stamp, and the test would depend on the clock.
  const auto setModified = [&path](const QDateTime& Time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(Time, QFileDevice::FileModificationTime));
  };
  const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-100);
  setModified(t0);
  EXPECT_EQ(load(), QStringLiteral("one"));
  // Nothing has changed since the first load, so the same text has to come back.
  EXPECT_EQ(load(), QStringLiteral("one"));

  dir.Write(QStringLiteral("a.inc"), QByteArray("two"));  // the same size
  setModified(t0.addSecs(1));
  EXPECT_EQ(load(), QStringLiteral("two"));
  // This time the size differs and the time stays the same, the reverse of the step before. Either
  // difference is enough for the file to be read again.
  dir.Write(QStringLiteral("a.inc"), QByteArray("three"));
  setModified(t0.addSecs(1));
  EXPECT_EQ(load(), QStringLiteral("three"));

  // Another file under the name, and then something that is no regular file.
  ASSERT_TRUE(QFile::remove(path));
  dir.Write(QStringLiteral("b.inc"), QByteArray("other"));
  // Moves a different file into place under the old name, so the text kept for that path no longer
  // fits.
  ASSERT_TRUE(QFile::rename(dir.File(QStringLiteral("b.inc")), path));
  EXPECT_EQ(load(), QStringLiteral("other"));
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(load(), QStringLiteral("(none)"));
  // A named pipe in place of the file. Opening one for reading would wait for a writer, so it has
  // to be turned down before that.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  EXPECT_EQ(load(), QStringLiteral("(none)"));
}

TEST(IncludeFiles, OnlyRegularFilesAreRead) {
  test::TempDir dir;
  const QString fifo = dir.File(QStringLiteral("pipe.inc"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QString name = QStringLiteral("pipe.inc");
  // Preset to show that a failed load leaves both arguments as they were.
  QString code = QStringLiteral("unchanged");
  EXPECT_FALSE(LoadIncludeFile(name, code, dir.Path()));
  EXPECT_EQ(name, QStringLiteral("pipe.inc"));
  EXPECT_EQ(code, QStringLiteral("unchanged"));
  // Devices are no regular files either. Reading /dev/zero would not come to an end.
  name = QStringLiteral("/dev/null");
  EXPECT_FALSE(LoadIncludeFile(name, code, dir.Path()));
  name = QStringLiteral("/dev/zero");
  EXPECT_FALSE(LoadIncludeFile(name, code, dir.Path()));
}

// The identifiers of the fixture unit that includes files from its folder, its errors after them.
QString IdentifiersOfUnitWithIncludes() {
  const QString folder = test::TestDataDir() + QStringLiteral("/preprocessor");
  const QString main = folder + QStringLiteral("/Main.pas");
  const QString code = LoadStringFromFile(main);
  TPascalPreprocessor pp;
  QStringList errors;
  pp.SetOnConditionError([&errors](const QString& Msg) { errors << Msg; });
  pp.SetOnResolveInclude([&folder](QString& FileName, QString& Code) { return LoadIncludeFile(FileName, Code, folder); });
  pp.LoadCode(code);
  // Set after the code is loaded, so that tokens and messages from the main text carry its path.
  pp.Tokenizer()->SetCurrentFileName(main);
  // Drops comments only. Filtering directives too would hide the conditions and includes from the
  // preprocessor.
  pp.Tokenizer()->SetFilter(TTokens{tkComment});
  QStringList idents;
  while (pp.ReadToken() != tkNone)
    if (pp.TokenKind() == tkIdent) idents << pp.Token();
  // The errors go behind the identifiers, so one comparison with the expected text also shows that
  // there were none.
  return (idents + errors).join(u' ');
}

const QString UnitWithIncludesIdentifiers = QStringLiteral(
    "unit Main interface type TMain class FCommon Integer FDelphi12 Integer end implementation end");

TEST(IncludeFiles, AUnitWithIncludeFilesFromItsFolder) {
  EXPECT_EQ(IdentifiersOfUnitWithIncludes(), UnitWithIncludesIdentifiers);
}

// The caches of folder listings and include texts: filled by look-ups on any thread, shared by
// all, emptied by ReleasePreprocessorCaches, and the answers the same with or without them.
TEST(IncludeFiles, TheCachesAreSharedAndFreedWithoutChangingAnswers) {
  ReleasePreprocessorCaches();
  EXPECT_EQ(IncludeFileCacheEntries(), 0);
  EXPECT_EQ(IdentifiersOfUnitWithIncludes(), UnitWithIncludesIdentifiers);
  // Taken as a yardstick: the second parse must add no entry, which shows that it found what the
  // first one stored.
  const int afterParse = IncludeFileCacheEntries();
  EXPECT_GT(afterParse, 0);
  // A second parse finds what the first one read.
  EXPECT_EQ(IdentifiersOfUnitWithIncludes(), UnitWithIncludesIdentifiers);
  EXPECT_EQ(IncludeFileCacheEntries(), afterParse);

  ReleasePreprocessorCaches();
  EXPECT_EQ(IncludeFileCacheEntries(), 0);
  // The texts have to be read from disk again here, and the outcome is the same.
  EXPECT_EQ(IdentifiersOfUnitWithIncludes(), UnitWithIncludesIdentifiers);
  // Empties the caches once more, so that the exact count at the end covers just the folder made
  // below.
  ReleasePreprocessorCaches();

  // Look-ups on other threads, several at once, fill the one set the main thread sees; a name
  // found only without regard to case lists its folder.
  test::TempDir dir;
  constexpr int Files = 8;
  for (int i = 0; i < Files; ++i)
    dir.Write(QStringLiteral("Inc%1.inc").arg(i), QStringLiteral("text %1").arg(i).toUtf8().repeated(i + 1));
  std::vector<std::thread> workers;
  // The workers only count mismatches; the check is left to the main thread after they have
  // finished.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&dir, &wrong] {
      for (int round = 0; round < 20; ++round)
        for (int i = 0; i < Files; ++i) {
          // Upper case, while the files are named Inc0.inc and so on, so the exact look-up fails
          // and the folder's listing is needed.
          QString name = QStringLiteral("INC%1.INC").arg(i);
          QString code;
          // Text i is repeated i + 1 times, so a text mixed up between two files would be noticed.
          // The name must come back as it is spelled on disk.
          if (!LoadIncludeFile(name, code, dir.Path()) || code != QStringLiteral("text %1").arg(i).repeated(i + 1) ||
              name != dir.File(QStringLiteral("Inc%1.inc").arg(i)))
            ++wrong;
        }
    });
  // The threads hold references to dir and wrong, so they must end before either is read or
  // destroyed.
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(wrong.load(), 0);
  // Eight texts and one listing make 9. The four threads may ask for the same file at the same
  // moment, and even then it is entered once.
  EXPECT_EQ(IncludeFileCacheEntries(), Files + 1);  // the texts and the folder's listing
  ReleasePreprocessorCaches();
  EXPECT_EQ(IncludeFileCacheEntries(), 0);
}

}  // namespace
}  // namespace kyx
