/*
 * Pins down what each Pascal classifier allows in the different language modes: child items,
 * visibilities, fields, bindings, methods and yes-or-no rules. A classifier is fetched from the
 * shared PascalLanguage object by class kind, and its answers depend on the mode set there, so the
 * table tests set the mode before they ask. Default ancestors also depend on the preferences. The
 * namespace and enum classifiers, which have no class kind, are checked at the end.
 */
#include "Engine/Classifiers.h"

#include "CodeModelTestSupport.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::test::CodeModelTest;

namespace {

using kyx::test::Q;

const TCodeItems Members = MemberKinds;
// The kinds that may be declared inside another type. The tables add this set to the members
// wherever a mode has nested types.
const TCodeItems NestedTypes = DelegateKinds + TCodeItems{ckEnum, ckUnhandledType} + ClassKinds;

// The generations the rules tell apart, with one mode each.
const TDelphiLanguageMode D7 = dlmDelphi7Win32;
const TDelphiLanguageMode D2005 = dlmDelphi9Win32;
const TDelphiLanguageMode D2006 = dlmDelphi10Win32;
const TDelphiLanguageMode D12 = dlmDelphi12Win32;

class ClassifierTest : public CodeModelTest {
protected:
  // Hands out the language's own object, which the caller must not free.
  static TPascalClassifierKind* Of(TClassKind Kind) { return PascalLanguage->PascalClassifier(Kind); }
  // The mode belongs to the shared language object, so it affects every classifier and holds until
  // the next call.
  static void Mode(TDelphiLanguageMode M) { PascalLanguage->SetLanguageMode(M); }
};

TEST_F(ClassifierTest, AcceptedChildrenByKindAndMode) {
  struct TCase {
    TClassKind Kind;
    TDelphiLanguageMode Mode;
    TCodeItems Expected;
  };
  // Classes gain nested types between D7 and D2005. Records follow one step later: they hold
  // fields alone up to D2005 and take members and nested types from D2006 on. Kinds whose rules
  // are not split by mode here are tried in D12 only.
  const TCase cases[] = {
      {clUndefined, D12, {}},
      {clClass, D7, Members},
      {clClass, D2005, Members + NestedTypes},
      {clInterface, D12, {ckMethod, ckProperty, ckEvent}},
      {clRecord, D7, {ckField}},
      {clRecord, D2005, {ckField}},
      {clRecord, D2006, Members + NestedTypes},
      {clObject, D12, {ckField, ckMethod}},
      {clDispInterface, D12, {}},
      {clHelper, D12, {ckField, ckMethod, ckProperty}},
      {clRecordHelper, D12, {ckField, ckMethod, ckProperty}},
      {clModule, D12, TCodeItems{ckUses, ckProcedure} + NestedTypes},
  };
  for (const TCase& c : cases) {
    // The enums are printed as numbers, so a failing row is found by the position of its values in
    // their enums.
    SCOPED_TRACE(testing::Message() << int(c.Kind) << " in mode " << int(c.Mode));
    Mode(c.Mode);
    EXPECT_EQ(Of(c.Kind)->AcceptedChildren(), c.Expected);
  }
}

TEST_F(ClassifierTest, AModeChangeChangesTheAnswersOfTheSameClassifier) {
  TPascalClassifierKind* cls = Of(clClass);
  // No mode is set first, so this relies on the fixture starting in one that has nested types and
  // class directives.
  EXPECT_TRUE(cls->AcceptedChildren().Contains(ckRecord));
  EXPECT_TRUE(cls->AllowsDirective());
  // The pointer fetched earlier stays valid across the switch, and the rules have to be worked out
  // when asked. An answer stored at creation would still contain ckRecord here.
  Mode(D7);
  EXPECT_EQ(Of(clClass), cls);  // nothing is recreated
  EXPECT_FALSE(cls->AcceptedChildren().Contains(ckRecord));
  EXPECT_FALSE(cls->AllowsDirective());
}

TEST_F(ClassifierTest, VisibilityMapping) {
  struct TCase {
    TClassKind Kind;
    TDelphiLanguageMode Mode;
    TVisibility In;
    TVisibility Out;
  };
  // A visibility that a kind or mode lacks is replaced by one it has. D7 has no strict sections,
  // so strict private becomes private in a class. A record before D2006 has no sections at all and
  // answers scDefault. From D2006 on, protected in a record turns into private and published into
  // public. A module knows two levels: strict protected becomes private, while default and
  // automated become public.
  const TCase cases[] = {
      {clClass, D12, scStrictPrivate, scStrictPrivate},
      {clClass, D7, scStrictPrivate, scPrivate},
      {clClass, D7, scStrictProtected, scProtected},
      {clUndefined, D12, scAutomated, scAutomated},
      {clInterface, D12, scPublic, scDefault},
      {clDispInterface, D12, scPrivate, scDefault},
      {clRecord, D2006, scStrictProtected, scStrictProtected},  // only protected is mapped
      {clRecord, D2006, scProtected, scPrivate},
      {clRecord, D2006, scPublished, scPublic},
      {clRecord, D2006, scAutomated, scPublic},
      {clRecord, D2006, scStrictPrivate, scStrictPrivate},
      {clRecord, D7, scPublic, scDefault},
      {clRecord, D2005, scPrivate, scDefault},
      {clObject, D12, scPublic, scDefault},
      {clObject, D12, scStrictProtected, scPrivate},
      {clObject, D12, scProtected, scPrivate},
      {clObject, D12, scDefault, scDefault},
      {clHelper, D12, scStrictPrivate, scPrivate},
      {clRecordHelper, D12, scStrictProtected, scProtected},
      {clHelper, D12, scPublished, scPublic},
      {clHelper, D12, scProtected, scProtected},
      {clModule, D12, scPublic, scPublic},
      {clModule, D12, scStrictProtected, scPrivate},
      {clModule, D12, scDefault, scPublic},
      {clModule, D12, scAutomated, scPublic},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Kind) << " mode " << int(c.Mode) << " " << int(c.In));
    Mode(c.Mode);
    EXPECT_EQ(Of(c.Kind)->CheckVisibility(c.In), c.Out);
  }
}

TEST_F(ClassifierTest, SupportedVisibilitiesFieldKindsBindingsAndMethodKinds) {
  struct TCase {
    TClassKind Kind;
    TDelphiLanguageMode Mode;
    TVisibilities Visibilities;
    TFieldKinds Fields;
    TBindingKinds Bindings;
    TMethodKinds Methods;
  };
  // The full set of field kinds, which classes and records both reach in D2006.
  const TFieldKinds four{fkInstance, fkStatic, fkConst, fkStaticThread};
  const TMethodKinds plain{mkProcedure, mkFunction};
  // The field kinds of a class grow with the mode: instance only in D7, constants added in D2005,
  // then static and thread fields in D2006. Records gain operators in D2006, and only they have
  // them. Destructors appear for classes alone. The two helper kinds differ in their bindings: a
  // class helper has them all, a record helper just bkStatic.
  const TCase cases[] = {
      {clUndefined, D12, {}, {}, {bkStatic}, plain},
      {clClass, D7, AllVisibilities, {fkInstance}, AllBindings, {mkConstructor, mkDestructor, mkProcedure, mkFunction}},
      {clClass, D2005, AllVisibilities, {fkInstance, fkConst}, AllBindings,
       {mkConstructor, mkDestructor, mkProcedure, mkFunction}},
      {clClass, D2006, AllVisibilities, four, AllBindings, {mkConstructor, mkDestructor, mkProcedure, mkFunction}},
      {clInterface, D12, {scDefault}, {}, {bkStatic}, plain},
      {clRecord, D2005, {scDefault}, {fkInstance}, {bkStatic, bkOverride}, {mkConstructor, mkProcedure, mkFunction}},
      {clRecord, D2006, {scDefault, scStrictPrivate, scPrivate, scPublic}, four, {bkStatic, bkOverride},
       {mkConstructor, mkProcedure, mkFunction, mkOperator}},
      {clObject, D12, {scDefault, scPrivate}, {fkInstance}, {bkStatic}, plain},
      {clDispInterface, D12, {scDefault}, {}, {bkStatic}, plain},
      {clHelper, D12, AllVisibilities - scAutomated, {fkStatic}, AllBindings, {mkConstructor, mkProcedure, mkFunction}},
      {clRecordHelper, D12, TVisibilities::Range(scDefault, scPublic), {fkStatic}, {bkStatic},
       {mkConstructor, mkProcedure, mkFunction}},
      {clModule, D12, {scPrivate, scPublic}, {}, {bkStatic}, plain},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Kind) << " mode " << int(c.Mode));
    Mode(c.Mode);
    const TPascalClassifierKind* k = Of(c.Kind);
    EXPECT_EQ(k->SupportedVisibilities(), c.Visibilities);
    EXPECT_EQ(k->SupportedFieldKinds(), c.Fields);
    // Resource strings count as a field kind in the enum, but no classifier in the table may offer
    // them.
    EXPECT_FALSE(k->SupportedFieldKinds().Contains(fkResourceString));
    EXPECT_EQ(k->SupportedMethodBindings(), c.Bindings);
    EXPECT_EQ(k->SupportedMethodKinds(), c.Methods);
  }
}

TEST_F(ClassifierTest, BooleanRules) {
  // Columns: class methods, class properties (= static class methods), directive, packed,
  // overloads, property overrides, reintroduce, implementation, inheritance, interfaces,
  // visibility, forward declaration, interface.
  struct TCase {
    TClassKind Kind;
    TDelphiLanguageMode Mode;
    const char* Expected;
  };
  // Each string holds one sign per column. For clObject, "---+---++-+--" has a plus at places 4,
  // 8, 9 and 11: packed, implementation, inheritance and visibility. Comparing the two clClass
  // rows shows what D7 lacks, namely class properties at place 2 and directives at place 3.
  const TCase cases[] = {
      {clUndefined, D12, "----+--------"},
      {clClass, D7, "+--+++++++++-"},
      {clClass, D12, "++++++++++++-"},
      {clInterface, D12, "----+---+--++"},
      {clRecord, D2005, "---++--------"},
      {clRecord, D2006, "++-++--+--+--"},
      {clObject, D12, "---+---++-+--"},
      {clDispInterface, D12, "----+-------+"},
      {clHelper, D12, "++--+--++++--"},
      {clRecordHelper, D12, "++--+--+--+--"},
      {clModule, D12, "----+--+--+--"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Kind) << " mode " << int(c.Mode));
    Mode(c.Mode);
    const TPascalClassifierKind* k = Of(c.Kind);
    // The order has to match the columns described above. A rule added here needs a further sign
    // in every row, or all rows fail.
    const bool answers[] = {k->AllowsClassMethods(),     k->AllowsClassProperties(),   k->AllowsDirective(),
                            k->AllowsPackedDirective(),  k->AllowsOverloadedMethods(), k->AllowsPropertyOverrides(),
                            k->AllowsReintroduce(),      k->HasImplementation(),       k->SupportsInheritance(),
                            k->SupportsInterfaces(),     k->SupportsVisibility(),      k->HasForwardDecl(),
                            k->IsInterface()};
    QString got;
    // Building a string first lets one comparison report all 13 answers, and the place of the
    // wrong sign names the rule.
    for (bool a : answers) got += a ? u'+' : u'-';
    EXPECT_EQ(got, QString::fromLatin1(c.Expected));
    // Both rules share column 2, so this check is what keeps them from drifting apart.
    EXPECT_EQ(k->AllowsStaticClassMethods(), k->AllowsClassProperties());
    EXPECT_FALSE(k->AllowsMulticastEvents());
    EXPECT_FALSE(k->SupportsMultipleInheritance());
  }
}

TEST_F(ClassifierTest, MethodOverridingFollowsTheBindings) {
  // Overriding is possible where the bindings include more than bkStatic. Records list bkOverride
  // and qualify; interfaces have bkStatic alone and do not.
  EXPECT_TRUE(Of(clRecord)->SupportsMethodOverriding());
  EXPECT_FALSE(Of(clInterface)->SupportsMethodOverriding());
  EXPECT_TRUE(Of(clClass)->SupportsMethodOverriding());
}

TEST_F(ClassifierTest, DefaultAncestors) {
  EXPECT_EQ(Of(clClass)->DefaultAncestor(), "TObject");
  EXPECT_EQ(Of(clRecord)->DefaultAncestor(), "");
  TPreferences* prefs = Preferences(lanPascal);
  const struct {
    TInterfaceRoot Root;
    const char* Ancestor;
  } roots[] = {{irIInterface, "IInterface"}, {irIUnknown, "IUnknown"}, {irUnspecified, ""}};
  // The same classifier has to follow the preference on each pass, so its default ancestor cannot
  // be stored once.
  for (const auto& r : roots) {
    prefs->SetInterfaceRoot(r.Root);
    EXPECT_EQ(Of(clInterface)->DefaultAncestor(), Q(r.Ancestor));
    // Both roots count as default ancestors, whatever the preferences choose.
    EXPECT_TRUE(Of(clInterface)->IsDefaultAncestor(Q("iunknown")));
    EXPECT_TRUE(Of(clInterface)->IsDefaultAncestor(Q("IInterface")));
  }
  // An empty ancestor counts as the default one for a class, since Pascal then implies TObject.
  // The comparison ignores case.
  EXPECT_TRUE(Of(clClass)->IsDefaultAncestor(Q("")));
  EXPECT_TRUE(Of(clClass)->IsDefaultAncestor(Q("tobject")));
  EXPECT_FALSE(Of(clClass)->IsDefaultAncestor(Q("TPersistent")));
  // A record has no default ancestor, so even TObject is turned down.
  EXPECT_FALSE(Of(clRecord)->IsDefaultAncestor(Q("TObject")));
  EXPECT_FALSE(Of(clInterface)->IsDefaultAncestor(Q("TObject")));
}

TEST_F(ClassifierTest, KindsAndKeywords) {
  EXPECT_EQ(Of(clRecordHelper)->AsString(), "record helper");
  EXPECT_EQ(Of(clRecordHelper)->CodeItemKind(), ckRecordHelper);
  // An undefined class has no code item to stand for it and answers ckNone, not some fallback
  // kind.
  EXPECT_EQ(Of(clUndefined)->CodeItemKind(), ckNone);
  EXPECT_EQ(Of(clModule)->CodeItemKind(), ckModule);
  EXPECT_EQ(Of(clHelper)->Kind(), clHelper);
}

TEST_F(ClassifierTest, NamespaceAndEnumClassifiers) {
  TClassifierKind* space = PascalLanguage->NameSpaceClassifier();
  EXPECT_EQ(space->AsString(), "namespace");
  EXPECT_EQ(space->CodeItemKind(), ckNameSpace);
  // The loop covers the enum from its first value to its last, and each one has to collapse to
  // scDefault.
  for (int v = scDefault; v <= scAutomated; ++v) EXPECT_EQ(space->CheckVisibility(static_cast<TVisibility>(v)), scDefault);
  EXPECT_TRUE(space->AcceptedChildren().IsEmpty());
  EXPECT_TRUE(space->SupportedVisibilities().IsEmpty());
  // A single true among these answers fails the check, but the message does not tell which one it
  // was.
  EXPECT_FALSE(space->HasImplementation() || space->SupportsInheritance() || space->SupportsInterfaces() ||
               space->SupportsVisibility() || space->AllowsStaticClassMethods());

  TClassifierKind* enumeration = PascalLanguage->EnumClassifier();
  EXPECT_EQ(enumeration->AsString(), "enum");
  EXPECT_EQ(enumeration->CodeItemKind(), ckEnum);
  EXPECT_EQ(enumeration->AcceptedChildren(), TCodeItems{ckEnumValue});
  EXPECT_EQ(enumeration->SupportedVisibilities(), TVisibilities{scDefault});
  // Unlike the namespace classifier, this one hands scPublic back unchanged.
  EXPECT_EQ(enumeration->CheckVisibility(scPublic), scPublic);
  EXPECT_TRUE(enumeration->SupportedMethodKinds().IsEmpty());
  EXPECT_FALSE(enumeration->HasImplementation() || enumeration->SupportsVisibility());
}

}  // namespace
