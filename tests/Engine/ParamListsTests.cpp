/*
 * Checks Pascal parameter lists from parsing to writing back, along with signatures, list editing
 * and the question asked about a final semicolon. Most tests walk a table: a source text goes
 * through SetText or CreateParamListL, and the resulting list is compared as text with the row's
 * expected strings. Describe gives the parsed fields, while Text, Signature and ExactSignature
 * show what the list makes of them. Errors are checked by exception type, and often by message and
 * by the state left behind. The tests share constant tables and helpers but no mutable state,
 * except that TConfirmCancelAnswer subscribes to a program-wide message for as long as it lives.
 */
#include "Engine/ParamLists.h"

#include "World/Kyx.Messaging.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <optional>

using namespace kyx;

namespace {

// A null pointer gives a null QString, which Qt's == treats as equal to an empty one.
QString S(const char16_t* Text) { return Text ? QString::fromUtf16(Text) : QString(); }

// "specifier|name|type|default" for every parameter, joined with "; ".
QString Describe(const TParamList& L) {
  // Empty fields keep their bars, so an untyped "const P" gives "const|P||" and a missing type
  // can't be mistaken for a missing default. An empty list gives an empty string.
  QStringList pieces;
  for (int i = 0; i < L.Count(); ++i) {
    const TParam& p = *L.Params(i);
    pieces << ParamSpecifierStr(p.Specifier()) + u'|' + p.Name() + u'|' + p.TypeName() + u'|' + p.DefaultValue();
  }
  return pieces.join(QStringLiteral("; "));
}

// The separator is a lone carriage return, and the input follows it unchanged, so a test using
// this also checks that blanks and line breaks survive in the message.
QString IllegalListMessage(const QString& Input) { return QStringLiteral("Illegal parameter list:\r") + Input; }

// --- parsing and writing back ------------------------------------------------------------------

struct TParseCase {
  // Becomes the last part of the test's name, so it must be unique within the table and hold only
  // letters, digits or underscores, as gtest requires.
  const char* Name;
  const char16_t* Input;
  const char16_t* Params;    // Describe() of the parsed list
  bool HasAttributes;
  // Null skips the write-back half of the test. An empty string does not: it expects empty text.
  const char16_t* Written;   // Text() of the parsed list
};

// Writing joins neighbours with the same specifier, an equal type and no default value. "A: array
// of  Integer; B: array of Integer" thus becomes one group spelled with the first type text,
// double space included. A default stops the joining, so "A, B: Integer = 5" is stored as two
// parameters with 5 each and written as two groups. Comments between groups and attributes don't
// come back in the written text; attributes leave only HasAttributes behind.
const TParseCase ParseCases[] = {
    {"MixedGroups", u"A, B: Integer; var S: string; X: Double = 1.5",
     u"|A|Integer|; |B|Integer|; var|S|string|; |X|Double|1.5", false,
     u"A, B: Integer; var S: string; X: Double = 1.5"},
    {"EqualTypesRegroup", u"A: Integer; B: Integer", u"|A|Integer|; |B|Integer|", false, u"A, B: Integer"},
    {"RegroupIgnoresLayoutOfType", u"A: array of  Integer; B: array of Integer",
     u"|A|array of  Integer|; |B|array of Integer|", false, u"A, B: array of  Integer"},
    {"DifferentSpecifiersStayApart", u"A: Integer; const B: Integer", u"|A|Integer|; const|B|Integer|", false,
     u"A: Integer; const B: Integer"},
    {"DefaultsStayApart", u"A: Integer = 1; B: Integer = 2", u"|A|Integer|1; |B|Integer|2", false,
     u"A: Integer = 1; B: Integer = 2"},
    {"GroupDefaultGoesToEveryName", u"A, B: Integer = 5", u"|A|Integer|5; |B|Integer|5", false,
     u"A: Integer = 5; B: Integer = 5"},
    {"OptionalParameterIsNotGroupedWithTheNext", u"A: Integer = 1; B: Integer", u"|A|Integer|1; |B|Integer|",
     false, u"A: Integer = 1; B: Integer"},
    {"UntypedConst", u"const P", u"const|P||", false, u"const P"},
    {"UntypedGroup", u"var A; var B", u"var|A||; var|B||", false, u"var A, B"},
    {"SpecifierCaseIgnored", u"const A: Byte; Const B: Byte; CONST C: Byte; VaR D; oUT E",
     u"const|A|Byte|; const|B|Byte|; const|C|Byte|; var|D||; out|E||", false, u"const A, B, C: Byte; var D; out E"},
    {"ThreeLettersAreNotEnoughForConst", u"Con: Integer; Ou, Va: Byte", u"|Con|Integer|; |Ou|Byte|; |Va|Byte|",
     false, u"Con: Integer; Ou, Va: Byte"},
    {"OtherLanguagesKeywordsAreNames", u"ref, params, this: Integer",
     u"|ref|Integer|; |params|Integer|; |this|Integer|", false, u"ref, params, this: Integer"},
    {"Attribute", u"[Ref] const P: Integer", u"const|P|Integer|", true, u"const P: Integer"},
    {"NestedAttributeBrackets", u"A: Byte; [Attr([1, 2])] B: Word", u"|A|Byte|; |B|Word|", true, u"A: Byte; B: Word"},
    {"UnclosedAttributeEndsTheText", u"A: Byte; [Attr", u"|A|Byte|", true, u"A: Byte"},
    {"NamesWithoutComma", u"A B", u"|A||; |B||", false, u"A, B"},
    {"ColonAssignStartsTheType", u"A := 1", u"|A||1", false, nullptr},
    {"NumbersOutsideATypeAreIgnored", u"A 12 B", u"|A||; |B||", false, u"A, B"},
    {"SemicolonInStringDefault", u"S: string = 'a;b'; T: Char", u"|S|string|'a;b'; |T|Char|", false,
     u"S: string = 'a;b'; T: Char"},
    {"EqualsInStringDefault", u"S: string = 'x=y'", u"|S|string|'x=y'", false, u"S: string = 'x=y'"},
    {"CommentsBetweenGroupsAreSkipped", u"{first} A: Integer; (* second; *) B: Byte",
     u"|A|Integer|; |B|Byte|", false, u"A: Integer; B: Byte"},
    {"GenericType", u"const L: TList<string>; M: TDictionary<Integer, string>",
     u"const|L|TList<string>|; |M|TDictionary<Integer, string>|", false,
     u"const L: TList<string>; M: TDictionary<Integer, string>"},
    {"FinalSemicolon", u"A: Integer;", u"|A|Integer|", false, u"A: Integer"},
    {"Empty", u"", u"", false, u""},
    {"Blank", u"  \r\n  ", u"", false, u""},
    {"TypeAcrossLines", u"A:\r\n  array of\r\n  Integer;\r\nB: string", u"|A|array of Integer|; |B|string|", false,
     u"A: array of Integer; B: string"},
    {"TrailingBlankLines", u"A: Integer = 1\r\n\r\n", u"|A|Integer|1", false, u"A: Integer = 1"},
    {"GroupOnLaterLine", u"A: Byte;\r\n  B: Word", u"|A|Byte|; |B|Word|", false, u"A: Byte; B: Word"},
};

class ParamListParse : public testing::TestWithParam<TParseCase> {};

// gtest finds this by argument lookup, so it must stay in the namespace of TParseCase. It makes a
// failing case show its source text.
void PrintTo(const TParseCase& C, std::ostream* Os) { *Os << S(C.Input).toStdString(); }

TEST_P(ParamListParse, ParsesAndWritesBack) {
  const TParseCase& c = GetParam();
  TParamList list(lanPascal);
  list.SetText(S(c.Input));
  // Both sides become std::string so that a failure prints as readable text.
  EXPECT_EQ(Describe(list).toStdString(), S(c.Params).toStdString());
  EXPECT_EQ(list.HasAttributes(), c.HasAttributes);
  // "A := 1" has null here: it parses to a default value without a type, and a parameter's own
  // text leaves such a default out, so that list can't be expected to survive the round trip.
  if (c.Written) {
    EXPECT_EQ(list.Text().toStdString(), S(c.Written).toStdString());
    // The written text reads back into a list that is written the same way.
    TParamList again(lanPascal);
    again.SetText(list.Text());
    EXPECT_EQ(again.Text().toStdString(), list.Text().toStdString());
    // Comparing texts covers names and specifiers, which the exact signature ignores; the
    // signature in turn confirms that types and defaults were read back the same.
    EXPECT_EQ(again.ExactSignature().toStdString(), list.ExactSignature().toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamListParse, testing::ValuesIn(ParseCases),
                         [](const testing::TestParamInfo<TParseCase>& Info) { return std::string(Info.param.Name); });

struct TIllegalCase {
  const char* Name;
  const char16_t* Input;
};

// "A = 1" fails because no colon has opened a type, while "A := 1" is accepted in the table above.
// In the last row the first group is legal and the error comes only on the second line, yet the
// message must still quote the complete input.
const TIllegalCase IllegalCases[] = {
    {"OperatorBetweenNames", u"A + B"},
    {"Brackets", u"(A: Integer)"},
    {"EqualsWithoutType", u"A = 1"},
    {"SubrangeSymbol", u"A..B"},
    {"UnterminatedString", u"S: string = 'abc"},
    {"UnterminatedComment", u"A: Integer {note"},
    {"SecondLine", u"A: Integer;\r\nB - C"},
};

class ParamListIllegal : public testing::TestWithParam<TIllegalCase> {};

TEST_P(ParamListIllegal, RaisesWithTheWholeInputAndKeepsTheList) {
  const QString input = S(GetParam().Input);
  TParamList list(lanPascal);
  // Gives the list a parameter and the attribute flag beforehand, so that the checks after the
  // failed SetText can tell an untouched list from a cleared or half-filled one.
  list.SetText(QStringLiteral("[Attr] X: Byte"));
  try {
    list.SetText(input);
    // FAIL returns from the test function, so the checks below run only when the exception came.
    FAIL() << "no error for " << input.toStdString();
  } catch (const EParamListError& E) {
    EXPECT_EQ(E.Message(), IllegalListMessage(input));
  }
  EXPECT_EQ(Describe(list), QStringLiteral("|X|Byte|"));
  EXPECT_TRUE(list.HasAttributes());
  EXPECT_THROW(CreateParamListL(input, lanPascal), EParamListError);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamListIllegal, testing::ValuesIn(IllegalCases),
                         [](const testing::TestParamInfo<TIllegalCase>& Info) { return std::string(Info.param.Name); });

TEST(ParamList, ParseErrorIsASilentAbort) {
  // Uncaught, it ends an operation like the silent abort does.
  EXPECT_THROW(CreateParamListL(QStringLiteral("A + B"), lanPascal), EAbort);
}

TEST(ParamList, IllegalDefaultValueInTheTextRaises) {
  // The type text splits at its first "=", inside the string here: the default value left
  // over is an unterminated string.
  try {
    // The split leaves "'x" as the type and "y'" as the default, whose quote opens a string that
    // doesn't end. With "S: string = 'x=y'" the first equal sign stands before the string, so that
    // text parses.
    CreateParamListL(QStringLiteral("A: 'x=y'"), lanPascal);
    FAIL() << "no error";
  } catch (const EParamListError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Illegal default value: y'"));
  }
}

// --- signatures --------------------------------------------------------------------------------

struct TSignatureCase {
  const char16_t* Input;
  const char16_t* Signature;
  // The signature with "=" and the default value added after each parameter that has one.
  const char16_t* Exact;
};

const TSignatureCase SignatureCases[] = {
    {u"", u"+", u"+"},
    {u"A, B: Integer", u"+I+I", u"+I+I"},
    {u"const P", u"+&", u"+&"},
    {u"S: string; X: Double = 1.5", u"+S+D", u"+S+D=1.5"},
    {u"S: STRING; var L: LongInt; out W: Word", u"+S+I32+W", u"+S+I32+W"},
    {u"F: TFoo", u"+UTFoo", u"+UTFoo"},
    {u"A: array  of   Integer", u"+Uarray of Integer", u"+Uarray of Integer"},
    {u"N: Integer = 1 + 2", u"+I", u"+I=1 + 2"},
};

TEST(ParamList, Signatures) {
  for (const TSignatureCase& c : SignatureCases) {
    SCOPED_TRACE(S(c.Input).toStdString());
    const auto list = CreateParamListL(S(c.Input), lanPascal);
    EXPECT_EQ(list->Signature(), S(c.Signature));
    EXPECT_EQ(list->ExactSignature(), S(c.Exact));
  }
}

TEST(ParamList, SignatureIgnoresSpecifierNameAndLayout) {
  // Specifier and name differ, and so do the blanks around the angle brackets, but both texts must
  // give the same signature.
  EXPECT_EQ(ParamSignatureL(QStringLiteral("var First: TList < Integer >"), lanPascal),
            ParamSignatureL(QStringLiteral("Other: TList<Integer>"), lanPascal));
}

// --- the one-call routines ------------------------------------------------------------------------

struct TOneCallCase {
  const char16_t* Input;
  const char16_t* Signature;
  const char16_t* Exact;
  const char16_t* Call;
  const char16_t* Types;
};

// An untyped parameter keeps its place in the type list, hence the two commas in "Integer, ,
// string". For text that can't be parsed, the plain signature still puts "+" in front while the
// exact one is the bare text.
const TOneCallCase OneCallCases[] = {
    {u"   ", u"+", u"+", u"", u""},
    {u"A: Integer; const B; C: string = 'x'", u"+I+&+S", u"+I+&+S='x'", u"A, B, C", u"Integer, , string"},
    // A text that does not parse falls back to the raw text.
    {u"A + B", u"+A + B", u"A + B", u"A + B", u"A + B"},
};

// CreateParamListL raises for "A + B", so these routines must deal with the error themselves. An
// exception escaping from one would fail the test.
TEST(ParamRoutines, OneCallRoutinesNeverRaise) {
  for (const TOneCallCase& c : OneCallCases) {
    const QString input = S(c.Input);
    SCOPED_TRACE(input.toStdString());
    EXPECT_EQ(ParamSignatureL(input, lanPascal), S(c.Signature));
    EXPECT_EQ(ExactParamSignatureL(input, lanPascal), S(c.Exact));
    EXPECT_EQ(CallParametersL(input, lanPascal), S(c.Call));
    EXPECT_EQ(ParamTypeListL(input, lanPascal), S(c.Types));
  }
}

struct TEqualCase {
  const char16_t* Params1;
  const char16_t* Params2;
  bool Equal;
};

// Letter case, layout and grouping don't matter, but names, specifiers and defaults do. This is
// stricter than comparing signatures: "const A: Integer" and "A: Integer" both have the signature
// "+I" and are still unequal here.
const TEqualCase EqualCases[] = {
    {u"A,B:Integer", u"a, b: integer", true},
    {u"Index:Integer", u"Index: Integer", true},
    {u"A: Integer; B: Integer", u"A, B: Integer", true},
    {u" A: Integer ", u"A: Integer", true},
    {u"", u"   ", true},
    {u"", u"A: Integer", false},
    {u"A: Integer", u"", false},
    {u"A: Integer", u"A: Byte", false},
    {u"A: Integer", u"B: Integer", false},
    {u"const A: Integer", u"A: Integer", false},
    {u"A: Integer = 1", u"A: Integer", false},
};

TEST(ParamRoutines, EqualParamLists) {
  for (const TEqualCase& c : EqualCases) {
    SCOPED_TRACE(S(c.Params1).toStdString() + " / " + S(c.Params2).toStdString());
    EXPECT_EQ(EqualParamListsL(S(c.Params1), S(c.Params2), lanPascal), c.Equal);
  }
}

TEST(ParamRoutines, EqualParamListsPassesParseErrorsOn) {
  // The two texts differ, so they have to be parsed, and the error reaches the caller, unlike in
  // the one-call routines.
  EXPECT_THROW(EqualParamListsL(QStringLiteral("A + B"), QStringLiteral("A: Integer"), lanPascal), EParamListError);
  // Identical texts are equal without being parsed.
  EXPECT_TRUE(EqualParamListsL(QStringLiteral("A + B"), QStringLiteral(" A + B"), lanPascal));
}

TEST(ParamRoutines, DefaultValuesTakenOutKeepTheRestAsWritten) {
  // The routine edits the text and doesn't rebuild it from a parsed list, so attributes, comments
  // and grouping stay. In the last row "{=0}" remains because it is a comment before the
  // semicolon, while "{ one }" follows the default value 1 and goes away with it.
  const struct {
    const char16_t* Input;
    const char16_t* Expected;
  } cases[] = {
      {u"", u""},
      {u"A, B: Integer", u"A, B: Integer"},
      {u"A: Integer; B: string = 'x'", u"A: Integer; B: string"},
      {u"A: Integer = 0; var B: Byte", u"A: Integer; var B: Byte"},
      // Separators and equal signs inside strings, brackets and comments are no part of the list.
      {u"const S: string = 'a;b=c'; N: Integer = Ord('='); C: Char", u"const S: string; N: Integer; C: Char"},
      {u"A: TPoint = (X: 1; Y: 2); B: TSet = [1, 2]", u"A: TPoint; B: TSet"},
      {u"[Ref] const A: Integer {=0}; B: Integer = 1 { one }", u"[Ref] const A: Integer {=0}; B: Integer"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamsWithoutDefaults(S(c.Input)), S(c.Expected)) << S(c.Input).toStdString();
}

TEST(ParamRoutines, SpecifierKeywords) {
  const struct {
    TParamSpecifier Specifier;
    const char16_t* Keyword;
  } cases[] = {{psValue, u""},   {psConst, u"const"},   {psVar, u"var"}, {psOut, u"out"},
               {psRef, u"ref"}, {psParams, u"params"}, {psThis, u"this"}};
  // Checks both directions, so each keyword must lead back to its own specifier. The value
  // specifier has the empty keyword.
  for (const auto& c : cases) {
    EXPECT_EQ(ParamSpecifierStr(c.Specifier), S(c.Keyword));
    EXPECT_EQ(StrToParamSpecifier(S(c.Keyword)), c.Specifier);
  }
  // Exact comparison: other spellings give the value specifier.
  EXPECT_EQ(StrToParamSpecifier(u"Const"), psValue);
  EXPECT_EQ(StrToParamSpecifier(u"none"), psValue);
  EXPECT_TRUE(PascalParamSpecs.Contains(psOut));
  // "ref" converts to a specifier above, but it isn't in the Pascal set, in line with the parser
  // reading "ref" as a parameter name.
  EXPECT_FALSE(PascalParamSpecs.Contains(psRef));
}

// --- parameters ---------------------------------------------------------------------------------

TEST(Param, TextOfOneParameter) {
  const struct {
    TParamSpecifier Specifier;
    const char16_t* Name;
    const char16_t* Type;
    const char16_t* Default;
    const char16_t* Text;
  } cases[] = {
      {psValue, u"A", u"Integer", u"", u"A: Integer"},
      {psConst, u"P", u"", u"", u"const P"},
      {psVar, u"S", u"string", u"", u"var S: string"},
      {psValue, u"X", u"Double", u"1.5", u"X: Double = 1.5"},
      {psRef, u"R", u"TFoo", u"", u"ref R: TFoo"},
      // A default value is written only together with a type.
      {psValue, u"U", u"", u"1", u"U"},
  };
  // The parameter is built through its setters, without the parser. That is how psRef can be
  // written as "ref R: TFoo", although the Pascal parser would read "ref" as a name.
  for (const auto& c : cases) {
    TPascalParam p;
    p.SetSpecifier(c.Specifier);
    p.SetName(S(c.Name));
    p.SetTypeName(S(c.Type));
    p.SetDefaultValue(S(c.Default));
    EXPECT_EQ(p.Text(), S(c.Text));
  }
}

TEST(Param, DefaultValues) {
  const struct {
    const char16_t* Value;
    bool Valid;
  } cases[] = {
      {u"", true},         {u"   ", true},    {u"1.5", true},      {u"'abc'", true},   {u"nil", true},
      {u"[a, b]", true},   {u"'abc", false},  {u"{ note", false},  {u"(* note", false},
  };
  // The rejected values shown are strings and comments left open. A blank value is valid and
  // amounts to no default.
  for (const auto& c : cases) EXPECT_EQ(TParam::IsValidDefaultValue(S(c.Value)), c.Valid) << S(c.Value).toStdString();

  TPascalParam p;
  p.SetDefaultValue(QStringLiteral("  42  "));
  EXPECT_EQ(p.DefaultValue(), QStringLiteral("42"));
  EXPECT_TRUE(p.IsOptional());
  // No type has been set, so "&" stands for it and the trimmed default follows.
  EXPECT_EQ(p.ExactSignature(), QStringLiteral("&=42"));
  // The value is never read as a format.
  try {
    p.SetDefaultValue(QStringLiteral("'%s %d"));
    FAIL() << "no error";
  } catch (const EParamListError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Illegal default value: '%s %d"));
  }
  // The rejected value must leave the earlier one in place.
  EXPECT_EQ(p.DefaultValue(), QStringLiteral("42"));
  // An empty value removes the default, and with it the optional state.
  p.SetDefaultValue(QString());
  EXPECT_FALSE(p.IsOptional());
}

TEST(Param, NamesAndTypesCompare) {
  const auto list = CreateParamListL(
      QStringLiteral("Value: array of  Integer; other: Array Of integer; const C: array of Integer"), lanPascal);
  const TParam& a = *list->Params(0);
  EXPECT_TRUE(a.SameName(QStringLiteral("VALUE")));
  EXPECT_FALSE(a.SameName(QStringLiteral("Values")));
  EXPECT_EQ(a.CallText(), QStringLiteral("Value"));
  // The types differ in letter case and in the number of blanks, neither of which counts.
  EXPECT_TRUE(a.EqualType(*list->Params(1)));
  EXPECT_FALSE(a.EqualType(*list->Params(2)));  // the specifier differs
}

// --- list operations ----------------------------------------------------------------------------

TEST(ParamList, LanguageIsPascal) {
  // An undefined language is turned into Pascal by the list, by a single parameter and by a parsed
  // list's parameters alike.
  EXPECT_EQ(TParamList(lanUndefined).Language(), lanPascal);
  EXPECT_EQ(CreateParamL(lanUndefined)->Language(), lanPascal);
  EXPECT_EQ(CreateParamListL(QStringLiteral("A: Byte"), lanUndefined)->Params(0)->Language(), lanPascal);
}

TEST(ParamList, FindAndOptionalParameters) {
  const auto list = CreateParamListL(QStringLiteral("A: Integer; var B: string; C: Byte = 1; D: Byte = 2"), lanPascal);
  // Starts at a value that Find can't return for four parameters, so the checks below prove that
  // Find writes the index on success and on failure.
  int index = 99;
  EXPECT_TRUE(list->Find(QStringLiteral("b"), index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list->Find(QStringLiteral("E"), index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(list->Contains(QStringLiteral("D")));
  EXPECT_FALSE(list->Contains(QStringLiteral("AB")));
  // C at index 2 is the first parameter with a default value.
  EXPECT_EQ(list->FirstOptionalParamIndex(), 2);
  EXPECT_EQ(list->First()->Name(), QStringLiteral("A"));
  EXPECT_EQ(list->Last()->Name(), QStringLiteral("D"));

  const auto none = CreateParamListL(QStringLiteral("A, B: Integer"), lanPascal);
  // Without optional parameters the result is the count, so it can serve directly as the end of
  // the range of required ones.
  EXPECT_EQ(none->FirstOptionalParamIndex(), 2);
  TParamList empty;
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
  EXPECT_EQ(empty.FirstOptionalParamIndex(), 0);
  EXPECT_FALSE(empty.Contains(QString()));
}

TEST(ParamList, CallAndTypeListsOfARange) {
  const auto list = CreateParamListL(QStringLiteral("A: Integer; const B; C: string = 'x'"), lanPascal);
  EXPECT_EQ(list->BuildCallList(), QStringLiteral("A, B, C"));
  // The end index is exclusive: 1 to 3 covers indexes 1 and 2.
  EXPECT_EQ(list->BuildCallList(1, 3), QStringLiteral("B, C"));
  EXPECT_EQ(list->BuildCallList(0, list->FirstOptionalParamIndex()), QStringLiteral("A, B"));
  EXPECT_EQ(list->BuildCallList(2, 2), QString());
  // B has no type, so its entry is empty but the separator before it stays.
  EXPECT_EQ(list->BuildTypeList(0, 2), QStringLiteral("Integer, "));
  // The list has three parameters, so 3 is the highest end allowed, and 4 raises instead of being
  // cut down.
  EXPECT_THROW(list->BuildCallList(0, 4), EListError);
}

TEST(ParamList, NextUnequalType) {
  // NextUnequalType gives the index where the group starting at its argument ends, which is where
  // writing begins a new one. The indexes are A 0, B 1, C 2, D 3, E 4, F 5 and G 6.
  const auto list =
      CreateParamListL(QStringLiteral("A, B: Integer; C: Byte; var D, E: Byte; F: Byte = 1; G: Byte = 1"), lanPascal);
  EXPECT_EQ(list->NextUnequalType(0), 2);  // C has another type
  EXPECT_EQ(list->NextUnequalType(1), 2);
  EXPECT_EQ(list->NextUnequalType(2), 3);  // D has another specifier
  EXPECT_EQ(list->NextUnequalType(3), 5);  // F is optional
  // F and G have the same type and default, but an optional parameter doesn't share a group, so
  // the answer is simply the next index.
  EXPECT_EQ(list->NextUnequalType(5), 6);
  // The last parameter gives the count, 7, which is no longer a valid argument itself.
  EXPECT_EQ(list->NextUnequalType(6), 7);
  EXPECT_THROW(list->NextUnequalType(7), EListError);
}

TEST(ParamList, AddInsertAndDelete) {
  TParamList list;
  list.AddParam(psValue, QStringLiteral("B"), QStringLiteral("Integer"));
  list.InsertParam(0, psConst, QStringLiteral("A"), QStringLiteral("string"));
  TParam* c = list.AddParam(psValue, QStringLiteral("C"), QStringLiteral("Integer"), QStringLiteral(" 5 "));
  // The returned pointer refers to the parameter held by the list, not to a copy.
  EXPECT_EQ(c, list.Last());
  EXPECT_EQ(Describe(list), QStringLiteral("const|A|string|; |B|Integer|; |C|Integer|5"));
  EXPECT_EQ(list.Text(), QStringLiteral("const A: string; B: Integer; C: Integer = 5"));

  // An illegal default value raises and adds nothing.
  EXPECT_THROW(list.AddParam(psValue, QStringLiteral("D"), QStringLiteral("string"), QStringLiteral("'x")),
               EParamListError);
  // The value must be checked before the list grows, or a parameter without its default would be
  // left at the end.
  EXPECT_EQ(list.Count(), 3);

  auto extra = CreateParamL(lanPascal);
  extra->SetName(QStringLiteral("Z"));
  // Taken before the move, because extra gives up ownership to the list and can't be asked
  // afterwards.
  TParam* z = extra.get();
  list.Insert(1, std::move(extra));
  EXPECT_EQ(list.Params(1), z);

  list.Delete(0);
  EXPECT_EQ(list.BuildCallList(), QStringLiteral("Z, B, C"));
  // Three parameters remain, so index 3 is just past the end. The failed calls here must leave the
  // count unchanged.
  EXPECT_THROW(list.Delete(3), EListError);
  EXPECT_THROW(list.Params(-1), EListError);
  // Inserting at the count would append; 5 lies beyond it.
  EXPECT_THROW(list.InsertParam(5, psValue, QStringLiteral("Y"), QString()), EListError);
  EXPECT_EQ(list.Count(), 3);
}

TEST(ParamList, AppendParamsCopies) {
  auto source = CreateParamListL(QStringLiteral("var A: Integer; B: string = 'x'"), lanPascal);
  TParamList target;
  target.AddParam(psValue, QStringLiteral("First"), QStringLiteral("Byte"));
  target.AppendParams(*source);
  source.reset();  // the copies do not depend on the source
  EXPECT_EQ(Describe(target), QStringLiteral("|First|Byte|; var|A|Integer|; |B|string|'x'"));
  // A list appended to itself doubles.
  target.AppendParams(target);
  EXPECT_EQ(target.BuildCallList(), QStringLiteral("First, A, B, First, A, B"));
}

TEST(ParamList, AttributesBlockReformattingUntilCleared) {
  auto list = CreateParamListL(QStringLiteral("[Ref] const P: Integer"), lanPascal);
  try {
    list->CheckReformatAttributes();
    FAIL() << "no error";
  } catch (const EParamListError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot reformat parameter list containing Attributes"));
  }
  // A new text without attributes resets the flag, so it describes the latest text and isn't
  // carried over from an earlier one.
  list->SetText(QStringLiteral("const P: Integer"));
  EXPECT_NO_THROW(list->CheckReformatAttributes());
  list->SetText(QStringLiteral("[Ref] const P: Integer"));
  // Clear has to drop the attribute flag along with the parameters, or the empty list would still
  // refuse reformatting.
  list->Clear();
  EXPECT_FALSE(list->HasAttributes());
  EXPECT_EQ(list->Count(), 0);
  EXPECT_NO_THROW(list->CheckReformatAttributes());
}

// --- checking a text typed by the user ------------------------------------------------------

// Answers the yes/no/cancel question while it lives and records the texts asked.
class TConfirmCancelAnswer {
public:
  // The handler captures this, so the object must stay at one address while subscribed.
  explicit TConfirmCancelAnswer(TYesNoCancel Answer) {
    FId = TConfirmCancelDialogMessage::Subscribe([this, Answer](TObject*, TMessageBase& M) {
      // The cast is unchecked and relies on Subscribe of this message class delivering only its
      // own messages.
      auto& request = static_cast<TConfirmCancelDialogMessage&>(M);
      Questions << request.MessageText();
      request.SetAnswer(Answer);
    });
  }
  // The body runs before the members are destroyed, so Questions still exists until the handler is
  // gone.
  ~TConfirmCancelAnswer() { TConfirmCancelDialogMessage::Unsubscribe(FId, true); }
  // A copy would hold the same subscription id and unsubscribe it a second time, while the handler
  // would still write to the first object.
  TConfirmCancelAnswer(const TConfirmCancelAnswer&) = delete;
  TConfirmCancelAnswer& operator=(const TConfirmCancelAnswer&) = delete;

  QStringList Questions;

private:
  int FId;
};

const QString SRemoveQuestion = QStringLiteral("Remove illegal final \";\" from parameter list?");

TEST(CheckParameterList, FinalSemicolonIsRemovedByDefault) {
  QString text = QStringLiteral("A: Integer ;  ");
  CheckParameterList(text, lanPascal);  // no answerer: yes
  // The blank before the semicolon goes as well as the blanks after it.
  EXPECT_EQ(text, QStringLiteral("A: Integer"));
}

TEST(CheckParameterList, Answers) {
  // Yes takes off one semicolon only, so ";;" leaves ";", which the parser accepts at the end of a
  // list. No keeps the text exactly, including its final blank.
  const struct {
    TYesNoCancel Answer;
    const char16_t* Input;
    std::optional<QString> Result;  // none: the silent abort
  } cases[] = {
      {TYesNoCancel::Yes, u"A: Integer; B: Byte;", QStringLiteral("A: Integer; B: Byte")},
      {TYesNoCancel::Yes, u"A: Integer;;", QStringLiteral("A: Integer;")},
      {TYesNoCancel::No, u"A: Integer; ", QStringLiteral("A: Integer; ")},
      {TYesNoCancel::Cancel, u"A: Integer;", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(S(c.Input).toStdString());
    // Created anew for each case, so the questions of one case don't add to those of the next.
    TConfirmCancelAnswer answer(c.Answer);
    QString text = S(c.Input);
    if (c.Result) {
      CheckPascalParameterList(text);
      EXPECT_EQ(text, *c.Result);
    } else {
      try {
        CheckPascalParameterList(text);
        FAIL() << "no abort";
      } catch (const EParamListError&) {
        // This handler must stand before the one for EAbort, which would otherwise also take parse
        // errors and let them pass as a cancel.
        FAIL() << "cancel is no parse error";
      } catch (const EAbort&) {
      }
      // Cancelling must not leave a partly edited text with the caller.
      EXPECT_EQ(text, S(c.Input));
    }
    // Exactly one question is expected, even for the text with two semicolons.
    EXPECT_EQ(answer.Questions, QStringList{SRemoveQuestion});
  }
}

TEST(CheckParameterList, AsksNothingWithoutFinalSemicolonAndRaisesForIllegalLists) {
  // With Cancel as the answer, an unwanted question would abort the check and so show up as an
  // exception too.
  TConfirmCancelAnswer answer(TYesNoCancel::Cancel);
  QString text = QStringLiteral("A, B: Integer");
  CheckParameterList(text, lanUndefined);
  EXPECT_EQ(text, QStringLiteral("A, B: Integer"));
  QString illegal = QStringLiteral("A + B");
  try {
    CheckParameterList(illegal, lanPascal);
    FAIL() << "no error";
  } catch (const EParamListError& E) {
    EXPECT_EQ(E.Message(), IllegalListMessage(illegal));
  }
  // Covers both calls: the illegal text has no final semicolon either, so its error must come
  // without a question.
  EXPECT_TRUE(answer.Questions.isEmpty());
}

}  // namespace
