/*
 * Checks how class items write, copy, rename and query their headings, how they find methods, and
 * how type items register with the module above them. Items come from the fixture's Make as owned
 * pointers, or from Add as raw pointers into the tree of a parent. The class kind steers many of
 * the answers, so several tests fill an item, switch its kind and ask again. Larger sets of cases
 * sit in tables that are run through one loop, while ClassMethods supplies a ready-made class tree
 * for the lookup and collection tests.
 */
#include "Engine/ClassItems.h"

#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "MembersTestSupport.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

using ClassItemsTest = MembersTest;

// Copies the strings in index order, so that one comparison covers content, order and count at
// once and a failure prints both lists.
QStringList Lines(const TStrings& Strings) {
  QStringList lines;
  for (int i = 0; i < Strings.Count(); ++i) lines << Strings.Strings(i);
  return lines;
}

// --- declaration texts ------------------------------------------------------------------------

TEST_F(ClassItemsTest, ClassDeclarationsAreWrittenFromTheHeading) {
  struct TCase {
    const char* Name;
    TClassKind Kind;
    TClassDirectives Directives;
    const char* Ancestor;
    const char* Interfaces;
    const char* Info;
    const char* Expected;
  };
  // Interfaces without an ancestor bring in TObject, because the first name in the parentheses of
  // a Pascal class is its ancestor: "IA, IB" becomes "(TObject, IA, IB)". With neither, the
  // parentheses go away. A record drops its interfaces, so "IA" is missing from "packed record".
  // The word packed stands before the kind, sealed and abstract after it, and an interface puts
  // its GUID on a second line after a CRLF.
  const TCase cases[] = {
      {"TFoo", clClass, {cldSealed}, "TBar", "IA, IB", "", "TFoo = class sealed(TBar, IA, IB)"},
      {"TFoo", clClass, {}, "", "IA, IB", "", "TFoo = class(TObject, IA, IB)"},
      {"TFoo", clClass, {cldAbstract, cldPacked}, "TBar", "", "", "TFoo = packed class abstract(TBar)"},
      {"TFoo", clClass, {}, "", "", "", "TFoo = class"},
      {"IFoo", clInterface, {}, "IInterface", "IA", "'{6A9A5D5E-0000-4C6B-8D6F-1A2B3C4D5E6F}'",
       "IFoo = interface(IInterface)\r\n['{6A9A5D5E-0000-4C6B-8D6F-1A2B3C4D5E6F}']"},
      {"IDisp", clDispInterface, {}, "", "", "'{00000000-0000-0000-0000-000000000001}'",
       "IDisp = dispinterface\r\n['{00000000-0000-0000-0000-000000000001}']"},
      {"TRec", clRecord, {cldPacked}, "", "IA", "", "TRec = packed record"},
      {"TFooHelper", clHelper, {}, "", "", "TFoo", "TFooHelper = class helper for TFoo"},
      {"TIntHelper", clRecordHelper, {}, "", "", "Integer", "TIntHelper = record helper for Integer"},
      {"TOld", clObject, {cldPacked}, "TBase", "", "", "TOld = packed object(TBase)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    auto item = Make<TClassItem>(c.Name);
    item->SetClassKind(c.Kind);
    item->SetDirectives(c.Directives);
    item->SetAncestor(Q(c.Ancestor));
    item->SetInterfaces(Q(c.Interfaces));
    // The GUID text has a second use: for the two helper kinds it holds the helped type, so
    // "Integer" ends up behind "for".
    item->SetGUID(Q(c.Info));
    EXPECT_EQ(item->Declaration(), Q(c.Expected));
    // The list shows the bare name whatever the heading contains.
    EXPECT_EQ(item->ListDescription(), Q(c.Name));
  }
}

TEST_F(ClassItemsTest, TheItemKindFollowsTheClassKind) {
  auto item = Make<TClassItem>("TFoo");
  EXPECT_EQ(item->ClassKind(), clClass);
  EXPECT_EQ(item->Kind(), ckClass);
  EXPECT_EQ(item->Visibility(), scPublic);
  EXPECT_EQ(item->EditorType(), etClassItem);
  EXPECT_FALSE(item->IsInterface());
  // Kind() is not set anywhere here, so it has to be worked out from the class kind, and a switch
  // must show at once in Kind(), IsInterface() and ClassifierKind().
  item->SetClassKind(clDispInterface);
  EXPECT_EQ(item->Kind(), ckDispInterface);
  EXPECT_TRUE(item->IsInterface());
  item->SetClassKind(clRecordHelper);
  EXPECT_EQ(item->Kind(), ckRecordHelper);
  EXPECT_EQ(item->ClassifierKind()->Kind(), clRecordHelper);
}

// --- copying ----------------------------------------------------------------------------------

TEST_F(ClassItemsTest, CopiesTakeTheDeclarationAndOnlyAssignTheParseState) {
  // Every value set here differs from that of a fresh item, so a field that a copy skips can be
  // told from one that it takes.
  auto source = Make<TClassItem>("IFoo");
  source->SetClassKind(clInterface);
  source->SetAncestor(Q("IBase"));
  source->SetAdditionalAncestors(Q("IX"));
  source->SetInterfaces(Q("IA"));
  source->SetGUID(Q("'{G}'"));
  source->SetDirectives({cldSealed});
  source->SetWarnings({cwRegion, cwAttribute});
  source->SetForwardDecl(true);
  source->SetNormalized(true);
  source->SetStub(true);
  source->SetMetaData(std::make_unique<TObject>());

  // AssignDeclaration copies what the heading says: name, kind, ancestors, interfaces, GUID and
  // directives. Warnings and the forward flag tell how the source was parsed, and they stay at
  // their defaults.
  auto declared = Make<TClassItem>("");
  declared->AssignDeclaration(source.get());
  EXPECT_EQ(declared->Name(), "IFoo");
  EXPECT_EQ(declared->Kind(), ckInterface);
  EXPECT_EQ(declared->Ancestor(), "IBase");
  EXPECT_EQ(declared->AdditionalAncestors(), "IX");
  EXPECT_EQ(declared->Interfaces(), "IA");
  EXPECT_EQ(declared->GUID(), "'{G}'");
  EXPECT_EQ(declared->Directives(), TClassDirectives{cldSealed});
  EXPECT_TRUE(declared->Warnings().IsEmpty());
  EXPECT_FALSE(declared->ForwardDecl());

  // Assign goes further and brings the warnings and the forward flag along. The normalized and
  // stub flags and the metadata still stay behind; the source holds its metadata through a
  // unique_ptr, so sharing the pointer would give the object two owners.
  auto assigned = Make<TClassItem>("");
  assigned->Assign(source.get());
  EXPECT_EQ(assigned->Kind(), ckInterface);
  EXPECT_EQ(assigned->Warnings(), (TClassItemWarnings{cwRegion, cwAttribute}));
  EXPECT_TRUE(assigned->ForwardDecl());
  EXPECT_FALSE(assigned->Normalized());
  EXPECT_FALSE(assigned->Stub());
  EXPECT_EQ(assigned->MetaData(), nullptr);
}

TEST_F(ClassItemsTest, StateAttributesListTheHeading) {
  auto item = Make<TClassItem>("TRec");
  item->SetClassKind(clRecord);
  // The region flag has no entry of its own in the state. It is kept as cwRegion in the warnings
  // set, which is why it comes out below as "[cwRegion]".
  item->SetContainsRegions(true);
  TDictionary state;
  item->GetStateAttrs(state);
  // Enum and set values are written as their identifiers, so renaming an enumerator changes this
  // output.
  EXPECT_EQ(state.Values(Q("ClassKind")), "clRecord");
  EXPECT_EQ(state.Values(Q("Warnings")), "[cwRegion]");
  EXPECT_EQ(state.Values(Q("Name")), "TRec");
}

// --- directives, warnings, stub -------------------------------------------------------------

TEST_F(ClassItemsTest, DirectiveAndWarningValuesOutsideTheirSetsAreIgnored) {
  auto item = Make<TClassItem>("TFoo");
  // 16 lies outside the directive set. The setter has to drop it before it touches the set, which
  // must still be empty afterwards.
  item->SetDirective(static_cast<TClassDirective>(16), true);
  EXPECT_TRUE(item->Directives().IsEmpty());
  // The packed flag is a view of the directives set: setting it adds cldPacked and clearing it
  // takes cldPacked out again.
  item->SetIsPacked(true);
  EXPECT_TRUE(item->IsPacked());
  EXPECT_EQ(item->Directives(), TClassDirectives{cldPacked});
  item->SetIsPacked(false);
  EXPECT_FALSE(item->IsPacked());

  // The warnings have the same guard, here tried with 8. A value let through would also make the
  // combined region and directive query below untrustworthy.
  item->SetWarning(static_cast<TClassItemWarning>(8), true);
  EXPECT_TRUE(item->Warnings().IsEmpty());
  EXPECT_FALSE(item->ContainsRegionsOrDirectives());
  // Either warning is enough for the combined query: with only cwDirective set, ContainsRegions()
  // stays false but ContainsRegionsOrDirectives() is true.
  item->SetContainsDirectives(true);
  EXPECT_TRUE(item->ContainsDirectives());
  EXPECT_FALSE(item->ContainsRegions());
  EXPECT_TRUE(item->ContainsRegionsOrDirectives());
  item->SetIrregularMetaData(true);
  item->SetContainsAttributes(true);
  // Each setter adds its own member and keeps the earlier ones, so the directive warning from
  // above is still in the set.
  EXPECT_EQ(item->Warnings(), (TClassItemWarnings{cwDirective, cwAttribute, cwIrregularMetaData}));
}

TEST_F(ClassItemsTest, AStubHasNoPlaceInTheSource) {
  auto item = Make<TClassItem>("TMissing");
  item->SetLineNr(8);
  // Clearing the flag must leave the line number alone. Only setting it overwrites the 8 with -1,
  // the value that stands for no line.
  item->SetStub(false);
  EXPECT_EQ(item->LineNr(), 8);
  item->SetStub(true);
  EXPECT_EQ(item->LineNr(), -1);
  EXPECT_TRUE(item->Stub());
}

// --- names --------------------------------------------------------------------------------------

TEST_F(ClassItemsTest, AnInvalidOrTakenTypeNameIsRefused) {
  // The duplicate check needs siblings to compare with, so both classes are placed under a common
  // parent.
  auto unit = Make<TClassItem>("TUnit");
  TClassItem* foo = Add<TClassItem>(unit.get(), "TFoo");
  Add<TClassItem>(unit.get(), "TBar");
  try {
    foo->CheckNewName(Q("TFoo"), Q("1Foo"));
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "\"1Foo\" is not a valid identifier");
  }
  try {
    // Pascal names ignore case, so "tbar" collides with TBar. The message quotes the name as it
    // was requested, not as the sibling spells it.
    foo->CheckNewName(Q("TFoo"), Q("tbar"));
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "\"tbar\" already exists");
  }
  EXPECT_NO_THROW(foo->CheckNewName(Q("TFoo"), Q("TBaz")));
}

TEST_F(ClassItemsTest, UnprefixedAndInstanceNames) {
  struct TCase {
    const char* Name;
    TClassKind Kind;
    TUnprefixedClassNameMode Mode;
    const char* Unprefixed;
    const char* Instance;
  };
  const TCase cases[] = {
      {"TFoo", clClass, ucnmStripGenericTypeParams, "Foo", "Foo"},
      {"Tree", clClass, ucnmStripGenericTypeParams, "Tree", "ATree"},
      {"T", clClass, ucnmStripGenericTypeParams, "T", "AT"},
      {"Data", clClass, ucnmStripGenericTypeParams, "Data", "AData"},
      {"TList<T>", clClass, ucnmStripGenericTypeParams, "List", "List"},
      {"TList<T>", clClass, ucnmKeepGenericTypeParams, "List<T>", "List"},
      {"IFoo", clInterface, ucnmStripGenericTypeParams, "Foo", "Foo"},
      {"TFoo", clInterface, ucnmStripGenericTypeParams, "TFoo", "ATFoo"},
      {"TPoint", clRecord, ucnmStripGenericTypeParams, "Point", "Point"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto item = Make<TClassItem>(c.Name);
    item->SetClassKind(c.Kind);
    EXPECT_EQ(item->UnprefixedName(c.Mode), Q(c.Unprefixed));
    // No mode is passed here: type parameters cannot be part of a variable name, so "TList<T>"
    // gives "List" in both of its rows.
    EXPECT_EQ(item->ExtractInstanceName(), Q(c.Instance));
  }
  // The prefix is read from the preferences, not fixed to T. With C chosen, the T of TFoo is an
  // ordinary letter, so the instance name becomes ATFoo instead of Foo.
  Preferences(lanPascal)->SetClassPrefix(Q("C"));
  EXPECT_EQ(Make<TClassItem>("CFoo")->UnprefixedName(ucnmStripGenericTypeParams), "Foo");
  EXPECT_EQ(Make<TClassItem>("TFoo")->ExtractInstanceName(), "ATFoo");
}

// --- heading ---------------------------------------------------------------------------------------

TEST_F(ClassItemsTest, AncestorsAreComparedByTheLanguage) {
  auto item = Make<TClassItem>("TFoo");
  // Without an ancestor in the heading nothing matches, neither the empty name nor the implied
  // TObject. The query looks at the written text only.
  EXPECT_FALSE(item->HasAncestor(QString()));
  EXPECT_FALSE(item->HasAncestor(Q("TObject")));
  item->ApplyAncestor(Q("TBar"));
  EXPECT_EQ(item->Ancestor(), "TBar");
  EXPECT_TRUE(item->HasAncestor(Q("tbar")));
  EXPECT_FALSE(item->HasAncestor(QString()));
  // HasAncestor searches this text too, name by name and without regard to case, even though the
  // list built further down comes back empty for a Pascal class.
  item->SetAdditionalAncestors(Q("TX, TY"));
  EXPECT_TRUE(item->HasAncestor(Q("ty")));
  EXPECT_FALSE(item->HasAncestor(Q("TZ")));
  // Pascal classes have a single ancestor: no additional ancestors are listed.
  TStringList ancestors;
  // The leftover entry proves that the list is cleared even when there is nothing to put into it.
  ancestors.Add(Q("stale"));
  item->GetAdditionalAncestors(ancestors);
  EXPECT_EQ(ancestors.Count(), 0);
  // TX is already among the additional ancestors. Making it the main ancestor must not edit that
  // text.
  item->ApplyAncestor(Q("TX"));
  EXPECT_EQ(item->AdditionalAncestors(), "TX, TY");
}

TEST_F(ClassItemsTest, InterfacesAreListedOnlyWhereTheKindHasThem) {
  auto item = Make<TClassItem>("TFoo");
  item->SetInterfaces(Q("IA, IB"));
  TStringList interfaces;
  interfaces.Add(Q("stale"));
  item->GetInterfaces(interfaces);
  EXPECT_EQ(Lines(interfaces), (QStringList{"IA", "IB"}));
  EXPECT_TRUE(item->SupportsInterface(Q("ib")));
  EXPECT_FALSE(item->SupportsInterface(Q("IC")));

  TStringList written;
  written.Add(Q("IX"));
  written.Add(Q("IY"));
  // The list overload joins its entries with a comma and a space, the form that the text overload
  // takes.
  item->SetInterfaces(written);
  EXPECT_EQ(item->Interfaces(), "IX, IY");

  // A kind without interfaces hides them but does not erase the text: IX is refused for the record
  // and found again once the item is a helper.
  item->SetClassKind(clRecord);
  EXPECT_FALSE(item->SupportsInterface(Q("IX")));
  item->GetInterfaces(interfaces);
  EXPECT_EQ(interfaces.Count(), 0);
  item->SetClassKind(clHelper);
  EXPECT_TRUE(item->SupportsInterface(Q("IX")));
}

// --- members ----------------------------------------------------------------------------------------

// TFoo: Foo(A: Integer), Foo(B: Integer), Bar(A: Integer), Bar(S: string), TInner with Nest.
class ClassMethods : public ClassItemsTest {
protected:
  // The two Foo overloads differ only in the parameter name, the two Bar overloads in the type.
  // The field Baz and the nested Nest are there to be passed over by a method search.
  void SetUp() override {
    ClassItemsTest::SetUp();
    Class = Make<TClassItem>("TFoo");
    FooA = AddMethod(Class.get(), "Foo", "A: Integer");
    AddMethod(Class.get(), "Foo", "B: Integer");
    BarInt = AddMethod(Class.get(), "Bar", "A: Integer");
    BarStr = AddMethod(Class.get(), "Bar", "S: string");
    Add<TFieldItem>(Class.get(), "Baz");
    Inner = Add<TClassItem>(Class.get(), "TInner");
    Nest = AddMethod(Inner, "Nest", "");
  }
  // The tree has to go before the base fixture is torn down, since a member would otherwise
  // outlive whatever the base takes away.
  void TearDown() override {
    Class.reset();
    ClassItemsTest::TearDown();
  }
  static TMethodItem* AddMethod(TCodeItem* Parent, const char* Name, const char* Params) {
    TMethodItem* m = Add<TMethodItem>(Parent, Name);
    m->SetParameters(Q(Params));
    return m;
  }

public:
  // Owns the whole tree. The raw pointers below lead into it and are valid until TearDown resets
  // it. These members are public because a test body is a derived class, and C++ does not let it
  // form &ClassMethods::BarStr for a protected member.
  std::unique_ptr<TClassItem> Class;
  TMethodItem* FooA = nullptr;
  TMethodItem* BarInt = nullptr;
  TMethodItem* BarStr = nullptr;
  TClassItem* Inner = nullptr;
  TMethodItem* Nest = nullptr;
};

TEST_F(ClassMethods, MethodsAreFoundBySignature) {
  struct TCase {
    const char* Name;
    const char* Params;
    bool Exact;
    TMethodItem* ClassMethods::*Expected;
    bool ExactAfter;
  };
  // Parameters are compared by type, so "X: string" finds Bar(S: string). Bar(D: Double) fits no
  // overload: an exact search gives null, a loose one falls back to the first Bar and reports
  // false. Foo(X: Integer) fits both Foo overloads, so an exact search settles on neither, while a
  // loose one takes the first and also reports false.
  const TCase cases[] = {
      {"bar", "X: string", true, &ClassMethods::BarStr, true},
      {"Bar", "X: string", false, &ClassMethods::BarStr, true},
      {"Bar", "D: Double", true, nullptr, true},
      {"Bar", "D: Double", false, &ClassMethods::BarInt, false},
      {"Foo", "X: Integer", true, nullptr, true},
      {"Foo", "X: Integer", false, &ClassMethods::FooA, false},
      {"Qux", "", true, nullptr, true},
      {"Qux", "", false, nullptr, false},
      {"Baz", "", false, nullptr, false},
      {"Nest", "", false, nullptr, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + "(" + c.Params + ") exact " + (c.Exact ? "yes" : "no"));
    // The flag goes in as the request and comes back as the result, so each case needs its own
    // copy.
    bool exact = c.Exact;
    TMethodItem* found = Class->GetMethod(Q(c.Name), Q(c.Params), exact);
    EXPECT_EQ(found, c.Expected ? this->*c.Expected : nullptr);
    EXPECT_EQ(exact, c.ExactAfter);
  }
}

TEST_F(ClassMethods, ImplementationsAreCollectedInPlaceThroughNestedClasses) {
  auto implFoo = Make<TMethodImplItem>("Foo");
  auto implNest = Make<TMethodImplItem>("Nest");
  auto implBar = Make<TMethodImplItem>("Bar");
  // The methods only refer to their implementations; the unique_ptrs of this test keep ownership.
  FooA->SetImpl(implFoo.get());
  Nest->SetImpl(implNest.get());
  BarStr->SetImpl(implBar.get());
  // With the nested class between the methods of the outer class.
  BarStr->MoveLast();
  TCodeItemList list;
  // The entry put in beforehand must survive, because collecting appends. A caller that wants a
  // fresh list has to clear it, as is done before the second run.
  list.push_back(Class.get());
  Class->CollectMethodImplementations(list);
  EXPECT_EQ(list, (TCodeItemList{Class.get(), implFoo.get(), implNest.get(), implBar.get()}));
  // Freeing an implementation must also break the link from its method. Otherwise Nest would hand
  // a dangling pointer to the next collection instead of being skipped.
  implNest.reset();
  list.clear();
  Class->CollectMethodImplementations(list);
  EXPECT_EQ(list, (TCodeItemList{implFoo.get(), implBar.get()}));
}

TEST_F(ClassItemsTest, NestedTypesAndTypeSectionsCount) {
  auto item = Make<TClassItem>("TFoo");
  Add<TFieldItem>(item.get(), "FCount");
  EXPECT_FALSE(item->ContainsTypes());
  TCodeSectionItem* section = Add<TCodeSectionItem>(item.get(), "");
  // A section counts by its kind, not by its presence: the var section changes nothing, and the
  // same item counts once it is a type section, even while empty.
  section->SetSectionKind(cskVar);
  EXPECT_FALSE(item->ContainsTypes());
  section->SetSectionKind(cskType);
  EXPECT_TRUE(item->ContainsTypes());
  // With the section gone, the next answer can only come from TAlias.
  item->DeleteChild(section);
  Add<TUnhandledTypeItem>(item.get(), "TAlias");
  EXPECT_TRUE(item->ContainsTypes());

  auto other = Make<TClassItem>("TBar");
  Add<TDelegateItem>(other.get(), "TEvent");
  EXPECT_TRUE(other->ContainsTypes());
}

TEST_F(ClassItemsTest, OnlyRecordsWithAVariantSectionAreVariantRecords) {
  auto item = Make<TClassItem>("TRec");
  item->SetClassKind(clRecord);
  EXPECT_FALSE(item->IsVariantRecord());
  // The section alone does not decide. It stays in place when the kind changes to a class below,
  // and the answer still turns false.
  TRecordVariantSection* variant = TCodeItem::NewChild<TRecordVariantSection>(item.get());
  EXPECT_EQ(variant->Kind(), ckVariantSection);
  EXPECT_TRUE(item->IsVariantRecord());
  item->SetClassKind(clClass);
  EXPECT_FALSE(item->IsVariantRecord());
}

// --- the module's type index ----------------------------------------------------------------------

TEST_F(ClassItemsTest, TypeItemsAreIndexedOnceByTheModuleAboveThem) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  TClassItem* outer = Add<TClassItem>(module.get(), "TOuter");
  TClassItem* inner = Add<TClassItem>(outer, "TInner");
  TDelegateItem* event = Add<TDelegateItem>(inner, "TEvent");
  Add<TMethodItem>(outer, "Run");
  // Three of the four added items are types; the method Run is not indexed. Nested types are
  // registered with the module itself, however deep they sit. The assertion stops the test before
  // an index could be out of range.
  ASSERT_EQ(module->TypeCount(), 3);
  EXPECT_EQ(module->Types(0), outer);
  EXPECT_EQ(module->Types(1), inner);
  EXPECT_EQ(module->Types(2), event);

  // A type made without a module is in no index until it comes into the tree.
  auto loose = Make<TClassItem>("TLoose");
  EXPECT_EQ(loose->GetParentModule(), nullptr);
  // InsertChild takes over ownership, so loose is empty from here on and placed is the pointer to
  // use.
  TClassItem* placed = module->InsertChild(std::move(loose));
  EXPECT_EQ(module->TypeCount(), 4);
  EXPECT_EQ(module->Types(3), placed);

  // Removing a class takes its nested types out of the index as well: TInner and its TEvent go,
  // and four entries become two. The rest close up in order, so placed moves from 3 to 1. The
  // pointers inner and event must not be used after this.
  outer->DeleteChild(inner);
  ASSERT_EQ(module->TypeCount(), 2);
  EXPECT_EQ(module->Types(0), outer);
  EXPECT_EQ(module->Types(1), placed);
}

}  // namespace
