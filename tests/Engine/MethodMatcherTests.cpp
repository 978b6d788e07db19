// The method matcher on small sets of overloads: pairs by count, signature, result type and
// position, the order of the pairs, and both of its messages.
#include "Engine/MethodMatcher.h"

#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "MembersTestSupport.h"

#include <QStringList>
#include <utility>

namespace kyx::test {
namespace {

// Test bodies build overloads with Proc, add their keys through Left and Right, and read the pairs
// back as text from Run. Error reports gather in Errors as "message|name", so a test can check
// both the pairing and how often the matcher complained.
class MethodMatcherTest : public MembersTest {
protected:
  void SetUp() override {
    MembersTest::SetUp();
    FMatcher.OnError = [this](const QString& Msg, const QString& Name) { Errors << Msg + u'|' + Name; };
  }
  // A routine named Name with parameters Params and result Result (a function when given).
  TMethodItem* Proc(const char* Name, const char* Params, const char* Result = "") {
    // Make returns an item without a parent, so the fixture itself has to keep it alive.
    auto m = Make<TMethodItem>(Name);
    m->SetParameters(Q(Params));
    // Only the first character of Result is tested: "" gives a procedure, any other text a
    // function.
    m->SetMethodKind(*Result ? mkFunction : mkProcedure);
    m->SetDataName(Q(Result));
    TMethodItem* raw = m.get();
    // The raw pointer stays valid while FItems grows, because the vector moves the owning pointers
    // and not the items.
    FItems.push_back(std::move(m));
    return raw;
  }
  void Left(TMethodItem* M) { FMatcher.AddKeyLeft(CreateProcKey(M)); }
  void Right(TMethodItem* M) { FMatcher.AddKeyRight(CreateProcKey(M)); }
  // The pairs as "left=right" with "-" for a missing side; the labels come from Label.
  QStringList Run() {
    // Matching does not use up the keys: they stay in FMatcher until Clear, so a second Run
    // without it would match the same keys again.
    TMethodMatchList matches;
    FMatcher.MatchMethods(matches);
    QStringList out;
    for (int i = 0; i < matches.Count(); ++i)
      out << LabelOf(matches.Matches(i).Left) + u'=' + LabelOf(matches.Matches(i).Right);
    return out;
  }
  // Falls back to the item's name, so only tests with several overloads of one name need Labels to
  // tell them apart.
  QString LabelOf(const TCodeItem* Item) const {
    if (!Item) return QStringLiteral("-");
    auto it = Labels.find(Item);
    return it != Labels.end() ? it->second : Item->Name();
  }

  TMethodMatcher FMatcher;
  // Owns the items for the whole test; a key only points to its item through Data.
  std::vector<std::unique_ptr<TCodeItem>> FItems;
  std::map<const TCodeItem*, QString> Labels;
  QStringList Errors;
};

// Expected texts must equal the matcher's messages exactly; the handler appends "|" and the method
// name.
const QString kIdentical = QStringLiteral("Cannot match overloaded methods with identical parameter signatures");
const QString kAmbiguous = QStringLiteral("Cannot unambiguously match overloaded methods");

TEST_F(MethodMatcherTest, SingleKeysOfOneNamePair) {
  Left(Proc("Foo", ""));
  Right(Proc("Foo", ""));
  EXPECT_EQ(Run(), QStringList{"Foo=Foo"});
  EXPECT_TRUE(Errors.isEmpty());
}

// The parameter names differ (A against S and I), so only the types can pair these. Ls=Rs comes
// first because the left overloads are taken from the back.
TEST_F(MethodMatcherTest, OverloadsPairBySignature) {
  auto* li = Proc("Foo", "A: Integer");
  auto* ls = Proc("Foo", "A: string");
  auto* rs = Proc("Foo", "S: string");
  auto* ri = Proc("Foo", "I: Integer");
  Labels = {{li, "Li"}, {ls, "Ls"}, {rs, "Rs"}, {ri, "Ri"}};
  Left(li);
  Left(ls);
  Right(rs);
  Right(ri);
  EXPECT_EQ(Run(), (QStringList{"Ls=Rs", "Li=Ri"}));
  EXPECT_TRUE(Errors.isEmpty());
}

// Two keys on the left meet one on the right: the string overloads pair first, then Li is left
// over with "-" and no error, since a missing partner is not an ambiguity.
TEST_F(MethodMatcherTest, AnUnpairedOverloadBecomesLeftOnlyInTheSecondCountStep) {
  auto* li = Proc("Foo", "A: Integer");
  auto* ls = Proc("Foo", "A: string");
  auto* rs = Proc("Foo", "S: string");
  Labels = {{li, "Li"}, {ls, "Ls"}, {rs, "Rs"}};
  Left(li);
  Left(ls);
  Right(rs);
  EXPECT_EQ(Run(), (QStringList{"Ls=Rs", "Li=-"}));
  EXPECT_TRUE(Errors.isEmpty());
}

// All four signatures reduce to one Integer parameter. The last ones pair first, B=Y and then A=X,
// and the name is reported once although both sides hold duplicates.
TEST_F(MethodMatcherTest, IdenticalSignaturesAreReportedOnceAndPairFromTheBack) {
  auto* la = Proc("Foo", "A: Integer");
  auto* lb = Proc("Foo", "B: Integer");
  auto* rx = Proc("Foo", "X: Integer");
  auto* ry = Proc("Foo", "Y: Integer");
  Labels = {{la, "A"}, {lb, "B"}, {rx, "X"}, {ry, "Y"}};
  Left(la);
  Left(lb);
  Right(rx);
  Right(ry);
  EXPECT_EQ(Run(), (QStringList{"B=Y", "A=X"}));
  EXPECT_EQ(Errors, QStringList{kIdentical + "|Foo"});
}

// No parameter type or result type occurs on both sides, so position decides. Here the pairs run
// forwards, L1=R1 before L2=R2, and the two guesses share one report.
TEST_F(MethodMatcherTest, DifferentSignaturesAndResultsFallBackToPositionWithOneReport) {
  auto* l1 = Proc("Foo", "A: Integer", "Integer");
  auto* l2 = Proc("Foo", "A: string", "string");
  auto* r1 = Proc("Foo", "A: Double", "Double");
  auto* r2 = Proc("Foo", "A: Char", "Char");
  Labels = {{l1, "L1"}, {l2, "L2"}, {r1, "R1"}, {r2, "R2"}};
  Left(l1);
  Left(l2);
  Right(r1);
  Right(r2);
  EXPECT_EQ(Run(), (QStringList{"L1=R1", "L2=R2"}));
  EXPECT_EQ(Errors, QStringList{kAmbiguous + "|Foo"});
}

// No signature matches, but each result type occurs once per side: string joins L2 to R1 and
// Integer joins L1 to R2. That counts as unambiguous, so nothing is reported.
TEST_F(MethodMatcherTest, AUniqueResultTypePairsWhenSignaturesDiffer) {
  auto* l1 = Proc("Foo", "A: Integer", "Integer");
  auto* l2 = Proc("Foo", "A: string", "string");
  auto* r1 = Proc("Foo", "A: Double", "string");
  auto* r2 = Proc("Foo", "A: Char", "Integer");
  Labels = {{l1, "L1"}, {l2, "L2"}, {r1, "R1"}, {r2, "R2"}};
  Left(l1);
  Left(l2);
  Right(r1);
  Right(r2);
  EXPECT_EQ(Run(), (QStringList{"L2=R1", "L1=R2"}));
  EXPECT_TRUE(Errors.isEmpty());
}

// Each side keeps its own spelling in the output, which shows that the names are compared without
// being changed.
TEST_F(MethodMatcherTest, PascalNamesGroupWithoutRegardToCase) {
  Left(Proc("Foo", ""));
  Right(Proc("FOO", ""));
  EXPECT_EQ(Run(), QStringList{"Foo=FOO"});
}

// Left names go from last to first, Beta then Alpha, followed by the names found only on the
// right, also backwards. The count of 3 includes the paired Beta.
TEST_F(MethodMatcherTest, PairsFollowTheLeftNamesBackwardsThenRightOnlyNames) {
  Left(Proc("Alpha", ""));
  Left(Proc("Beta", ""));
  Right(Proc("Gamma", ""));
  Right(Proc("Beta", ""));
  Right(Proc("Delta", ""));
  EXPECT_EQ(Run(), (QStringList{"Beta=Beta", "Alpha=-", "-=Delta", "-=Gamma"}));
  EXPECT_EQ(FMatcher.GetRightKeyCount(), 3);
}

// No labels are set, so the three entries look alike; the test checks their number, not their
// order. Clear must empty both sides for the second Run to give nothing.
TEST_F(MethodMatcherTest, EveryKeyOccursOnceWhenOneSideHasManyOverloads) {
  Left(Proc("Foo", "A: Integer"));
  Left(Proc("Foo", "A: string"));
  Left(Proc("Foo", "A: Double"));
  EXPECT_EQ(Run(), (QStringList{"Foo=-", "Foo=-", "Foo=-"}));
  FMatcher.Clear();
  EXPECT_EQ(FMatcher.GetRightKeyCount(), 0);
  EXPECT_TRUE(Run().isEmpty());
}

TEST_F(MethodMatcherTest, OperatorsDifferByResultType) {
  auto op = [this](const char* Label, const char* Result) {
    auto* m = Proc("Implicit", "A: TFoo", Result);
    // Replaces the mkFunction that Proc has set; this has to happen before Left or Right builds
    // the key.
    m->SetMethodKind(mkOperator);
    Labels[m] = Q(Label);
    return m;
  };
  auto* li = op("Li", "Integer");
  auto* ls = op("Ls", "string");
  auto* rs = op("Rs", "string");
  auto* ri = op("Ri", "Integer");
  Left(li);
  Left(ls);
  Right(rs);
  Right(ri);
  EXPECT_EQ(Run(), (QStringList{"Ls=Rs", "Li=Ri"}));
  EXPECT_TRUE(Errors.isEmpty());
}

// TypeSign joins the kind and the result type with "+", while MethodKind turns mkFunction into
// mkMethod. A resolution clause is keyed by its implementing method, DoBar, and not by its own
// name IFoo.Bar.
TEST_F(MethodMatcherTest, KeyBuildersDescribeTheirMembers) {
  auto* f = Proc("Get", "Index: Integer", "string");
  f->SetDirective(pdStatic, true);
  auto key = CreateProcKey(f);
  EXPECT_EQ(key->Name, "Get");
  EXPECT_EQ(key->Params, "Index: Integer");
  EXPECT_EQ(key->TypeSign, "function+string");
  EXPECT_EQ(key->MethodKind, mkMethod);
  EXPECT_TRUE(key->IsStatic);
  EXPECT_EQ(key->Data, f);

  auto prop = Make<TPropertyItem>("Items");
  prop->SetArrayStr(Q("Index: Integer"));
  auto pkey = CreatePropertyItemKey(prop.get());
  EXPECT_EQ(pkey->Name, "Items");
  EXPECT_TRUE(pkey->Params.isEmpty());  // not a default array property
  EXPECT_TRUE(pkey->TypeSign.isEmpty());

  auto clause = Make<TResClauseItem>("IFoo.Bar");
  clause->SetImplMethod(Q("DoBar"));
  clause->SetMethodKind(mkFunction);
  clause->SetDataName(Q("Integer"));
  auto ckey = CreateResClauseItemKey(clause.get());
  EXPECT_EQ(ckey->Name, "DoBar");
  EXPECT_EQ(ckey->TypeSign, "function+Integer");
  EXPECT_EQ(ckey->MethodKind, mkMethod);
}

// The first call passes null for a key group, the second for the match list; each must throw by
// itself.
TEST_F(MethodMatcherTest, NilGroupsAreAConsistencyError) {
  TMethodMatchList matches;
  TMethodKeyList group;
  EXPECT_THROW(FMatcher.MatchMethodsWithName(Q("Foo"), nullptr, &matches, &group), EAssertionFailed);
  EXPECT_THROW(FMatcher.MatchMethodsWithName(Q("Foo"), &group, nullptr, &group), EAssertionFailed);
}

TEST_F(MethodMatcherTest, UndefinedLanguageMeansPascal) {
  FMatcher.SetLanguage(lanUndefined);
  EXPECT_EQ(FMatcher.Language(), lanPascal);
}

}  // namespace
}  // namespace kyx::test
