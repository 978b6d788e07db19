/*
 * Checks which names the Pascal validator accepts, how its answers change with the Delphi language
 * mode, and how it splits dotted, generic and comma-separated names. Control reaches a validator
 * in two ways: the first test switches PascalLanguage and asks the validator it returns, while the
 * others use the fixture's own Validator. For that one, the tests that need another mode store it
 * in the global DelphiLanguageMode, and the visibility words are then brought in line by an
 * explicit UpdateVisibilityIdents. The failing checks are expected to raise EKvToolsException with
 * the name quoted in the message.
 */
#include "Engine/IdentValidators.h"

#include "CodeModelTestSupport.h"
#include "World/Kyx.Exceptions.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::test::CodeModelTest;

namespace {

using kyx::test::Q;

class PascalIdentValidatorTest : public CodeModelTest {
protected:
  void SetUp() override {
    CodeModelTest::SetUp();
    // Only these four words are added here. They are in lower case, yet "Type.Foo" is expected to
    // fail, so the lookup must ignore case.
    AddReservedWords({"begin", "end", "type", "class"});
  }
  TPascalIdentValidator Validator;
};

TEST_F(PascalIdentValidatorTest, NamesByLanguageMode) {
  struct TCase {
    TCodeItemKind Kind;
    const char* Name;
    bool AfterDelphi7;
    bool Delphi7;
  };
  // "strict" is the row that proves the switch: refused under Delphi 12, then accepted by the same
  // language object under Delphi 7.
  const TCase cases[] = {
      {ckMethod, "begin", false, false},        // a reserved word
      {ckMethod, "&begin", true, false},        // escaped after Delphi 7 only
      {ckField, "Private", false, false},       // visibility words in any case
      {ckField, "PUBLISHED", false, false},
      {ckField, "public", false, false},
      {ckField, "strict", false, true},         // a visibility word after Delphi 7 only
      {ckProperty, "Größe", true, false},       // extended identifiers after Delphi 7 only
      {ckProperty, "A\u0663", false, false},   // a non-ASCII digit is no digit of a name
      {ckResClause, "IFoo.Bar", true, true},    // resolution clauses must be dotted
      {ckResClause, "Bar", false, false},
      {ckResClause, "IFoo.", false, false},
      {ckField, "", false, false},
      {ckField, "_x1", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // SetLanguageMode must also refresh the validator's visibility words, since no
    // UpdateVisibilityIdents call follows it here.
    PascalLanguage->SetLanguageMode(dlmDelphi12Win32);
    EXPECT_EQ(PascalLanguage->IdentValidator()->IsValidMemberName(c.Kind, Q(c.Name)), c.AfterDelphi7);
    PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
    EXPECT_EQ(PascalLanguage->IdentValidator()->IsValidMemberName(c.Kind, Q(c.Name)), c.Delphi7);
  }
}

TEST_F(PascalIdentValidatorTest, QualifiedNamesAllowReservedWordsAfterTheFirstPartAfterDelphi7) {
  struct TCase {
    const char* Name;
    bool AfterDelphi7;
    bool Delphi7;
  };
  // A reserved word may stand after a dot, as in "System.Type", but not in front, as in
  // "Type.Foo". An empty part fails wherever it stands: first, middle or last.
  const TCase cases[] = {
      {"System.Type", true, false}, {"Type.Foo", false, false}, {"A..B", false, false},
      {".A", false, false},         {"A.", false, false},       {"System.Classes.TList", true, true},
      {"", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DelphiLanguageMode.store(dlmDelphi12Win32);
    EXPECT_EQ(Validator.IsValidSimpleQualifiedIdent(Q(c.Name)), c.AfterDelphi7);
    EXPECT_EQ(Validator.IsValidTypeRefName(Q(c.Name)), c.AfterDelphi7);
    DelphiLanguageMode.store(dlmDelphi7Win32);
    EXPECT_EQ(Validator.IsValidSimpleQualifiedIdent(Q(c.Name)), c.Delphi7);
  }
}

TEST_F(PascalIdentValidatorTest, VisibilityWordsFollowTheMode) {
  // The starting list, before any update, already holds "strict", and the comparison covers the
  // order as well.
  EXPECT_EQ(Validator.VisibilityIdents(),
            (QStringList{"private", "protected", "public", "published", "automated", "strict"}));
  DelphiLanguageMode.store(dlmDelphi7Win32);
  Validator.UpdateVisibilityIdents();
  EXPECT_FALSE(Validator.VisibilityIdents().contains(Q("strict")));
  Validator.UpdateVisibilityIdents();  // twice changes nothing
  // Six words less "strict" leave five; a second update must not remove another.
  EXPECT_EQ(Validator.VisibilityIdents().size(), 5);
  DelphiLanguageMode.store(dlmD2010Win32);
  Validator.UpdateVisibilityIdents();
  EXPECT_EQ(Validator.VisibilityIdents().count(Q("strict")), 1);
}

TEST_F(PascalIdentValidatorTest, ChecksRaiseTheInvalidIdentifierError) {
  const struct {
    const char* Name;
    std::function<void()> Check;
  } checks[] = {
      {"begin", [this] { Validator.CheckValidSimpleIdent(Q("begin")); }},
      {"Private", [this] { Validator.CheckValidMemberName(ckMethod, Q("Private")); }},
      {"9Lives", [this] { Validator.CheckValidTypeName(ckClass, Q("9Lives")); }},
      {"A..B", [this] { Validator.CheckValidTypeRefName(Q("A..B")); }},
  };
  for (const auto& c : checks) {
    try {
      // A check that returns normally falls through to ADD_FAILURE, so a missing exception is
      // reported under the name that was tried.
      c.Check();
      ADD_FAILURE() << c.Name << ": no exception";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), Format(u"\"%s\" is not a valid identifier", {Q(c.Name)}));
    }
  }
  EXPECT_NO_THROW(Validator.CheckValidTypeName(ckClass, Q("TFoo")));
  EXPECT_NO_THROW(Validator.CheckValidTypeRefName(Q("Vcl.Forms.TForm")));
  // Text with format directives is shown as it is.
  try {
    Validator.CheckValidSimpleIdent(Q("%s%d"));
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    // The expected text is written out instead of built with Format, so a message that expanded
    // the name's own %s or %d would differ.
    EXPECT_EQ(E.Message(), "\"%s%d\" is not a valid identifier");
  }
}

TEST_F(PascalIdentValidatorTest, Splitting) {
  // The split is at the last dot: "A.B.C" gives "C" and "A.B". Blanks around the parts are
  // dropped. The result is true only when both parts have text, but the parts are set even when it
  // is false, as "A." shows.
  const struct {
    const char* Value;
    const char* Name;
    const char* Qualifier;
    bool Result;
  } qualified[] = {{"A.B.C", "C", "A.B", true},  {".C", "C", "", false},      {"Foo", "Foo", "", false},
                   {" A . B ", "B", "A", true},   {"A.", "", "A", false}};
  for (const auto& c : qualified) {
    SCOPED_TRACE(c.Value);
    // Both outputs start with a stale value, so a call that leaves one untouched, for instance the
    // qualifier of "Foo", is caught.
    QString name = Q("old");
    QString qualifier = Q("old");
    EXPECT_EQ(Validator.SplitQualifierAndName(Q(c.Value), false, name, qualifier), c.Result);
    EXPECT_EQ(name, Q(c.Name));
    EXPECT_EQ(qualifier, Q(c.Qualifier));
  }
  EXPECT_EQ(Validator.ExtractRefTypeName(Q("System.Classes.TList"), true), "TList");
  EXPECT_EQ(Validator.ExtractRefTypeName(Q(""), true), "");
  EXPECT_EQ(Validator.StripNameSpaceQualifiers(Q("Vcl.TForm"), false), "TForm");
  EXPECT_TRUE(TIdentifierValidator::IsSimpleQualifiedName(Q("A.B")));
  EXPECT_FALSE(TIdentifierValidator::IsSimpleQualifiedName(Q("AB")));

  // The cut is at the last "<", not the matching one: "TPair<K, TList<V>>" gives the base
  // "TPair<K, TList" and the parameters "<V>>", hence a count of 1.
  const struct {
    const char* Value;
    const char* Base;
    int Count;
    const char* Params;
  } generics[] = {{"TList<T>", "TList", 1, "<T>"},
                  {"TPair<K, TList<V>>", "TPair<K, TList", 1, "<V>>"},
                  {"TFoo", "TFoo", 0, ""},
                  {">", ">", 1, ""},
                  {"", "", 0, ""}};
  for (const auto& c : generics) {
    SCOPED_TRACE(c.Value);
    QString base;
    QString params;
    int count = -1;
    Validator.SplitGenericTypeParams(Q(c.Value), base, count, params);
    EXPECT_EQ(base, Q(c.Base));
    EXPECT_EQ(count, c.Count);
    EXPECT_EQ(params, Q(c.Params));
  }
  EXPECT_EQ(Validator.StripGenericTypeParams(Q("TDictionary<K,V>")), "TDictionary");
  QString base, params;
  int count;
  // The blank after ">" makes this an assertion failure, so callers have to pass trimmed text.
  EXPECT_THROW(Validator.SplitGenericTypeParams(Q("TList<T> "), base, count, params), EAssertionFailed);

  TStringList names;
  names.Add(Q("kept"));
  // The parts are appended to what the list already holds, each one trimmed, and the empty part
  // between the two commas is kept as an empty entry.
  EXPECT_TRUE(Validator.SplitTypeRefNameList(Q("IA, , IB"), names));
  EXPECT_EQ(names.ToStringList(), (QStringList{"kept", "IA", "", "IB"}));
  names.Clear();
  EXPECT_TRUE(Validator.SplitTypeNameList(Q(" IFoo "), names));
  EXPECT_EQ(names.ToStringList(), (QStringList{"IFoo"}));
}

}  // namespace
