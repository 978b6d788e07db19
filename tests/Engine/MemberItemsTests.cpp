/*
 * Checks how the members of a class write their declarations and list descriptions, how they judge
 * new names and what a copy takes over. Most tests build a loose item with Make or hang one under
 * a parent with Add, set its state and compare the text it returns. Name checks report by
 * throwing, so MessageOf turns the outcome into a string that can stand in a table. Some tests
 * also change state outside their items, such as the language mode, the preferences, the
 * registered link classes or the code item model, which matters when tests are added or reordered.
 */
#include "Engine/MemberItems.h"

#include "Engine/CodeItemModels.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleItems.h"
#include "MembersTestSupport.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

using MemberItemsTest = MembersTest;

// Returns a marker text when nothing is thrown, so that "no exception" cannot be mistaken for an
// exception with an empty message.
QString MessageOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const Exception& E) {
    return E.Message();
  }
  return QStringLiteral("<no exception>");
}

// --- fields -----------------------------------------------------------------------------------

TEST_F(MemberItemsTest, FieldDeclarations) {
  struct TCase {
    const char* Name;
    const char* DataName;
    const char* Initializer;
    THintDirectives Hints;
    const char* Expected;
  };
  // The type and the initializer are independent: without a type the text is "Max = 10;", with
  // both it is "Max: Integer = 10;". A name such as "A, B" is written as it stands and declares
  // two fields.
  const TCase cases[] = {
      {"FCount", "Integer", "", {}, "FCount: Integer;"},
      {"Max", "", "10", {}, "Max = 10;"},
      {"Max", "Integer", "10", {}, "Max: Integer = 10;"},
      {"A, B", "string", "", {}, "A, B: string;"},
      {"FOld", "Integer", "", {hdDeprecated, hdPlatform}, "FOld: Integer deprecated 'gone' platform;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    auto field = Make<TFieldItem>(c.Name);
    field->SetDataName(Q(c.DataName));
    field->SetInitializer(Q(c.Initializer));
    field->SetHintDirectives(c.Hints);
    // Set in each case, but written only where hdDeprecated is among the hints. The other expected
    // texts show that the info alone has no effect.
    field->SetDeprecatedInfo(Q("'gone'"));
    EXPECT_EQ(field->Declaration(), Q(c.Expected));
    EXPECT_EQ(field->ListDescription(), Q(c.Expected));
  }
}

TEST_F(MemberItemsTest, FieldNamesAreCheckedOneByOne) {
  auto owner = Make<TClassItem>("TFoo");
  // One item may hold several names. The check below has to split the list and compare each name
  // with the other members.
  TFieldItem* field = Add<TFieldItem>(owner.get(), "A, B");
  Add<TFieldItem>(owner.get(), "C");
  struct TCase {
    const char* NewName;
    const char* Error;  // empty: accepted
  };
  // The field's own names do not clash with themselves, whatever their case. An empty place
  // between two adjacent commas is skipped, so "A,,C" goes on to C, but a place holding only a
  // blank is checked as a name and refused. A text without a single name, such as "," or " , ", is
  // refused as a whole with a different message.
  const TCase cases[] = {
      {"A, E", ""},
      {"a, b", ""},
      {"A, C", "\"C\" already exists"},
      {"A,,C", "\"C\" already exists"},
      {"A, 1X", "\"1X\" is not a valid identifier"},
      {"A, , E", "\"\" is not a valid identifier"},
      {" , ", "\" , \" is not a valid field name identifier"},
      {",", "\",\" is not a valid field name identifier"},
      {"", "\"\" is not a valid field name identifier"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.NewName);
    // The old name is passed along with the new one, as the rename would do. The call only checks,
    // so the field keeps "A, B" for the next case.
    const QString error = MessageOf([&] { field->CheckNewName(Q("A, B"), Q(c.NewName)); });
    EXPECT_EQ(error, *c.Error ? Q(c.Error) : QStringLiteral("<no exception>"));
  }
}

TEST_F(MemberItemsTest, FieldDeclarationsAreCopied) {
  auto source = Make<TFieldItem>("Max");
  source->SetFieldKind(fkConst);
  source->SetInitializer(Q("10"));
  source->SetDirective(foVolatile, true);
  source->SetDataName(Q("Integer"));
  // The copy starts without a name and takes that over too: its declaration begins with Max.
  auto copy = Make<TFieldItem>("");
  copy->AssignDeclaration(source.get());
  EXPECT_EQ(copy->Declaration(), "Max: Integer = 10;");
  EXPECT_EQ(copy->FieldKind(), fkConst);
  EXPECT_TRUE(copy->Directive(foVolatile));
  EXPECT_EQ(copy->EditorType(), etFieldItem);
}

// The field kind and the directives share a byte: setting either, in any order, by the set or
// one directive at a time, leaves the other as it was, and a copy takes both.
TEST_F(MemberItemsTest, FieldKindAndDirectivesKeepEachOther) {
  const TFieldDirectives directiveSets[] = {{}, {foReintroduce}, {foUnsafe}, {foReadOnly, foVolatile},
                                            TFieldDirectives::Range(foReintroduce, foUnsafe)};
  for (TFieldKind kind : {fkInstance, fkStatic, fkConst, fkResourceString, fkStaticThread}) {
    for (const TFieldDirectives& directives : directiveSets) {
      SCOPED_TRACE(testing::Message() << int(kind) << " " << directives.ToBits());
      auto field = Make<TFieldItem>("F");
      // Turns the whole range of directives on before the kind is set, so a bit that SetDirectives
      // fails to clear would show up in the comparison below.
      field->SetDirectives(TFieldDirectives::Range(foReintroduce, foUnsafe));
      field->SetFieldKind(kind);
      field->SetDirectives(directives);
      EXPECT_EQ(field->FieldKind(), kind);
      EXPECT_EQ(field->Directives(), directives);
      auto other = Make<TFieldItem>("G");
      // The second route starts from another kind, sets the directives one at a time and only then
      // the final kind. A kind setter that wrote the whole byte would wipe the directives here.
      other->SetFieldKind(fkStaticThread);
      for (TFieldDirective d : {foReintroduce, foReadOnly, foVolatile, foUnsafe}) other->SetDirective(d, directives.Contains(d));
      other->SetFieldKind(kind);
      EXPECT_EQ(other->FieldKind(), kind);
      EXPECT_EQ(other->Directives(), directives);
      auto copy = Make<TFieldItem>("");
      // The copy starts with a kind and a foUnsafe bit that both differ from the source. If
      // AssignDeclaration left out either part, the old value would remain: for a source of kind
      // fkConst the copy begins as fkStatic.
      copy->SetFieldKind(kind == fkConst ? fkStatic : fkConst);
      copy->SetDirective(foUnsafe, !directives.Contains(foUnsafe));
      copy->AssignDeclaration(field.get());
      EXPECT_EQ(copy->FieldKind(), kind);
      EXPECT_EQ(copy->Directives(), directives);
    }
  }
}

// --- properties -----------------------------------------------------------------------------------

struct TPropCase {
  const char* Title;
  // Fills a fresh property without a name, so each case lists only the settings that shape its
  // text.
  std::function<void(TPropertyItem&)> Setup;
  const char* Declaration;
  const char* ListDescription;
};

// Shared by the table below and by the copy test, which needs a property with both accessors.
void CountProperty(TPropertyItem& P) {
  P.SetName(Q("Count"));
  P.SetDataName(Q("Integer"));
  P.SetReadSpec(Q("FCount"));
  P.SetWriteSpec(Q("SetCount"));
}

TEST_F(MemberItemsTest, PropertyDeclarationsAndDescriptions) {
  const TPropCase cases[] = {
      {"plain", CountProperty, "property Count: Integer read FCount write SetCount;", "Count: Integer"},
      {"default array",
       [](TPropertyItem& P) {
         P.SetName(Q("Items"));
         P.SetArrayStr(Q("Index: Integer"));
         P.SetDataName(Q("TItem"));
         // prDefaultArray writes "default" after a semicolon of its own at the end. It is
         // unrelated to dsDefault, which writes a default value among the specifiers.
         P.SetDirectives({prArray, prDefaultArray});
         P.SetReadSpec(Q("GetItem"));
         P.SetWriteSpec(Q("SetItem"));
       },
       "property Items[Index: Integer]: TItem read GetItem write SetItem; default;", "Items[Index: Integer] : TItem"},
      {"indexed",
       [](TPropertyItem& P) {
         P.SetName(Q("Left"));
         P.SetDataName(Q("Integer"));
         // The directive switches the index part on and the string below supplies its value. It
         // shows in the list description as well, unlike the accessors.
         P.SetDirective(prIndex, true);
         P.SetIndexStr(Q("0"));
         P.SetReadSpec(Q("GetCoord"));
       },
       "property Left: Integer index 0 read GetCoord;", "Left: Integer index 0"},
      {"stored and default",
       [](TPropertyItem& P) {
         P.SetName(Q("Color"));
         P.SetDataName(Q("TColor"));
         P.SetReadSpec(Q("FColor"));
         // Stored and default are set separately, and the declaration writes stored first. Neither
         // appears in the list description.
         P.SetDirective(prStored, true);
         P.SetStorageStr(Q("IsColorStored"));
         P.SetDefaultSpec(dsDefault);
         P.SetDefaultStr(Q("clRed"));
       },
       "property Color: TColor read FColor stored IsColorStored default clRed;", "Color: TColor"},
      {"nodefault and dispid",
       [](TPropertyItem& P) {
         P.SetName(Q("Tag"));
         P.SetDataName(Q("Integer"));
         P.SetDefaultSpec(dsNoDefault);
         P.SetDispID(Q("7"));
       },
       "property Tag: Integer nodefault dispid 7;", "Tag: Integer"},
      {"class property writes no storage",
       [](TPropertyItem& P) {
         P.SetName(Q("Instance"));
         P.SetDataName(Q("TFoo"));
         P.SetReadSpec(Q("FInstance"));
         P.SetIsStatic(true);
         // Set only to show that it is left out: a class property writes neither a stored nor a
         // default part.
         P.SetDefaultSpec(dsDefault);
         P.SetDefaultStr(Q("nil"));
       },
       "class property Instance: TFoo read FInstance;", "Instance: TFoo"},
      {"override",
       [](TPropertyItem& P) {
         P.SetName(Q("Caption"));
         P.SetDataName(Q("string"));
         // An override is declared by its name alone, so the type set above is missing from both
         // texts. Only the list description mentions the override.
         P.SetDirective(prOverride, true);
       },
       "property Caption;", "Caption override"},
      {"readonly with implements",
       [](TPropertyItem& P) {
         P.SetName(Q("Intf"));
         P.SetDataName(Q("IFoo"));
         P.SetReadSpec(Q("FIntf"));
         P.SetDirective(prReadOnly, true);
         P.SetImplementsStr(Q("IFoo"));
       },
       "property Intf: IFoo read FIntf readonly implements IFoo;", "Intf: IFoo"},
      {"multicast event",
       [](TPropertyItem& P) {
         P.SetName(Q("Click"));
         P.SetDataName(Q("TNotifyEvent"));
         // Turns the two accessor specifiers from read and write into add and remove. The names
         // themselves come from the same fields.
         P.SetIsMulticastEvent(true);
         P.SetReadSpec(Q("add_Click"));
         P.SetWriteSpec(Q("remove_Click"));
       },
       "property Click: TNotifyEvent add add_Click remove remove_Click;", "Click: TNotifyEvent"},
  };
  for (const TPropCase& c : cases) {
    SCOPED_TRACE(c.Title);
    auto property = Make<TPropertyItem>("");
    c.Setup(*property);
    EXPECT_EQ(property->Declaration(), Q(c.Declaration));
    EXPECT_EQ(property->ListDescription(), Q(c.ListDescription));
    // An event writes the same declaration.
    auto event = Make<TEventItem>("");
    // The event takes the declaration from a plain property, so the two item types must agree on
    // all the parts copied.
    event->AssignDeclaration(property.get());
    EXPECT_EQ(event->Declaration(), Q(c.Declaration));
  }
}

TEST_F(MemberItemsTest, PropertyDeclarationsAreCopiedWithoutTheirLinks) {
  auto owner = Make<TClassItem>("TFoo");
  TPropertyItem* source = Add<TPropertyItem>(owner.get(), "Count");
  CountProperty(*source);
  source->SetNotifyStr(Q("Changed"));
  source->SetIsMulticastEvent(true);
  // Called for its effect: it creates the links, so that the source has some which the copy must
  // not take over.
  source->Links();
  auto copy = Make<TPropertyItem>("");
  copy->AssignDeclaration(source);
  EXPECT_EQ(copy->Declaration(), source->Declaration());
  EXPECT_EQ(copy->NotifyStr(), "Changed");
  EXPECT_TRUE(copy->IsMulticastEvent());
  // CurrentLinks does not create links, whereas asking through Links() would make new ones and
  // hide the difference.
  EXPECT_EQ(copy->CurrentLinks(), nullptr);

  auto event = Make<TEventItem>("OnClick");
  // The initializer is checked through its getter on the copy, apart from the declaration text
  // compared above.
  event->SetInitializer(Q("nil"));
  auto eventCopy = Make<TEventItem>("");
  eventCopy->AssignDeclaration(event.get());
  EXPECT_EQ(eventCopy->Initializer(), "nil");
  EXPECT_EQ(eventCopy->Kind(), ckEvent);
}

// A class with the default array property Items[Index: Integer] and a field Count.
class PropertyNames : public MemberItemsTest {
protected:
  // The base class is set up first, since the items made here depend on its environment. TearDown
  // goes the other way round and frees the class before the base is torn down.
  void SetUp() override {
    MemberItemsTest::SetUp();
    Class = Make<TClassItem>("TFoo");
    Items = AddIndexer(Class.get(), "Index: Integer");
    Add<TFieldItem>(Class.get(), "Count");
  }
  void TearDown() override {
    Class.reset();
    MemberItemsTest::TearDown();
  }
  // The name is fixed as Items. Callers vary only the parameter list, which is what tells two
  // indexers apart.
  static TPropertyItem* AddIndexer(TCodeItem* Parent, const char* ArrayStr) {
    TPropertyItem* p = Add<TPropertyItem>(Parent, "Items");
    p->SetArrayStr(Q(ArrayStr));
    p->SetDataName(Q("TItem"));
    p->SetDirectives({prArray, prDefaultArray});
    return p;
  }
  std::unique_ptr<TPropertyItem> NewIndexer(const char* ArrayStr) {
    auto p = Make<TPropertyItem>("Old");
    p->SetArrayStr(Q(ArrayStr));
    p->SetDirectives({prArray, prDefaultArray});
    // Gives the item a class to look at while the caller still owns it through the returned
    // pointer. Its name stays Old until a test renames it.
    p->SetParentRef(Class.get());
    return p;
  }

  std::unique_ptr<TClassItem> Class;
  // Owned by Class, so it must not be used once TearDown has reset that.
  TPropertyItem* Items = nullptr;
};

TEST_F(PropertyNames, IndexersMayShareANameWithConfirmation) {
  // The two candidates differ in how they meet the existing Items[Index: Integer]. A string
  // parameter makes another signature, while "I: Integer" makes the same one, because only the
  // types count and not the parameter names.
  auto byName = NewIndexer("Name: string");
  auto byIndex = NewIndexer("I: Integer");
  EXPECT_EQ(byName->GetNameStatus(Class.get(), Q("items")), pnsDuplicateIndexer);
  EXPECT_EQ(byIndex->GetNameStatus(Class.get(), Q("Items")), pnsDuplicateSignature);
  // Count is a field, so this is a plain duplicate that cannot be confirmed away.
  EXPECT_EQ(byName->GetNameStatus(Class.get(), Q("Count")), pnsDuplicate);
  // Without a name space there is nothing to clash with.
  EXPECT_EQ(byName->GetNameStatus(nullptr, Q("Items")), pnsUnique);

  {
    // Answers yes to each question and keeps its text. The inner block ends this recorder before
    // the one that answers no is created.
    TConfirmRecorder yes(true);
    EXPECT_NO_THROW(byName->CheckNewName(Q("Old"), Q("Items")));
    EXPECT_NO_THROW(byIndex->CheckNewName(Q("Old"), Q("Items")));
    EXPECT_EQ(yes.Questions, (QStringList{"An indexer property named Items already exists. Continue?",
                                          "An indexer property named Items with identical signature already "
                                          "exists. Continue?"}));
  }
  TConfirmRecorder no(false);
  // Declining ends in EAbort rather than an error message: the user has already seen the question.
  EXPECT_THROW(byName->CheckNewName(Q("Old"), Q("Items")), EAbort);
  // A clash with a field is refused outright, with the ordinary duplicate message.
  EXPECT_EQ(MessageOf([&] { byName->CheckNewName(Q("Old"), Q("Count")); }), "\"Count\" already exists");
}

TEST_F(PropertyNames, InDelphiSevenModeNoPropertyIsAnIndexer) {
  auto byName = NewIndexer("Name: string");
  // The indexer was built before the switch and its directives are unchanged. IsIndexer follows
  // the mode in force when it is asked, so the same item stops being one.
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_FALSE(byName->IsIndexer());
  EXPECT_EQ(byName->GetNameStatus(Class.get(), Q("Items")), pnsDuplicate);
  TConfirmRecorder recorder(true);
  EXPECT_EQ(MessageOf([&] { byName->CheckNewName(Q("Old"), Q("Items")); }), "\"Items\" already exists");
  // The rename fails without a question, although this recorder would have said yes.
  EXPECT_TRUE(recorder.Questions.isEmpty());
}

TEST_F(PropertyNames, OnlyPropertiesThatAreIndexersShareANameSpace) {
  TPropertyItem* byName = AddIndexer(Class.get(), "Name: string");
  EXPECT_TRUE(byName->IsNameAcceptedInNameSpace(Class.get()));
  // The other indexer of the same signature also finds the new one.
  auto clash = NewIndexer("Key: Integer");
  // "Key: Integer" has the same signature as Items, so sharing the name is not accepted here,
  // whereas the string indexer above was.
  clash->SetName(Q("Items"));
  EXPECT_FALSE(clash->IsNameAcceptedInNameSpace(Class.get()));
  auto plain = Make<TPropertyItem>("Items");
  // A property without array parameters is no indexer and may not share the name at all.
  EXPECT_FALSE(plain->IsNameAcceptedInNameSpace(Class.get()));
  EXPECT_TRUE(plain->IsNameAcceptedInNameSpace(nullptr));

  EXPECT_EQ(Items->CompareName(Items), 0);
  // Only the sign has a meaning. Two indexers of one name are ordered by signature, and the next
  // lines check that swapping them reverses the order.
  const int order = Items->CompareName(byName);
  EXPECT_NE(order, 0);
  EXPECT_EQ(byName->CompareName(Items) > 0, order < 0);
  // Against a plain property only the name counts, so the result is 0 although the other side has
  // parameters.
  EXPECT_EQ(plain->CompareName(Items), 0);
}

TEST_F(PropertyNames, NewNamesAreCheckedByThePascalRules) {
  // "published" is a reserved word in Pascal and therefore no valid name.
  EXPECT_EQ(MessageOf([&] { Items->CheckNewName(Q("Items"), Q("published")); }),
            "\"published\" is not a valid identifier");
  // A rename that changes only the case does not clash with the property itself.
  EXPECT_EQ(MessageOf([&] { Items->CheckNewName(Q("Items"), Q("ITEMS")); }), "<no exception>");
}

TEST_F(MemberItemsTest, WhereAPropertyHasAnImplementation) {
  auto owner = Make<TClassItem>("TFoo");
  TPropertyItem* property = Add<TPropertyItem>(owner.get(), "Count");
  TEventItem* event = Add<TEventItem>(owner.get(), "OnClick");
  EXPECT_TRUE(property->HasImplementation());
  EXPECT_TRUE(event->HasImplementation());
  for (TPropertyDirective d : {prAbstract, prExternal, prAutoImplemented}) {
    // SetDirectives replaces the whole set, so each directive is tested alone. One of them is
    // enough to take the implementation away.
    property->SetDirectives({d});
    EXPECT_FALSE(property->HasImplementation());
  }
  // The answer also depends on the owner: members of an interface have no implementation. The
  // event is asked because the property still carries the last directive from the loop.
  owner->SetClassKind(clInterface);
  EXPECT_FALSE(event->HasImplementation());
  // Without an owner only the directives count, and this property has none.
  EXPECT_TRUE(Make<TPropertyItem>("Loose")->HasImplementation());
}

// --- accessor helpers -----------------------------------------------------------------------------

TEST_F(MemberItemsTest, AccessorParameterLists) {
  struct TCase {
    const char* ArrayStr;
    bool Indexed;
    bool ConstParam;
    const char* WriteParam;
    const char* Read;
    const char* Write;
  };
  // The order is fixed: array parameters, then the index, then the value. With "I: Integer", an
  // index and AValue the write list becomes "I: Integer; Index: Integer; AValue: Integer", and the
  // read list is the same without the last part. The const flag affects only the value parameter.
  const TCase cases[] = {
      {"", false, true, "Value", "", "const Value: Integer"},
      {"", true, true, "Value", "Index: Integer", "Index: Integer; const Value: Integer"},
      {"I: Integer", false, false, "Value", "I: Integer", "I: Integer; Value: Integer"},
      {"I: Integer", true, false, "AValue", "I: Integer; Index: Integer", "I: Integer; Index: Integer; AValue: Integer"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Write);
    auto property = Make<TPropertyItem>("P");
    property->SetDataName(Q("Integer"));
    property->SetArrayStr(Q(c.ArrayStr));
    // Tests the first character, so the array directive is set just for the cases that have a
    // parameter list.
    property->SetDirective(prArray, *c.ArrayStr != 0);
    property->SetDirective(prIndex, c.Indexed);
    EXPECT_EQ(PropReadAccessParams(property.get()), Q(c.Read));
    EXPECT_EQ(PropWriteAccessParams(property.get(), c.ConstParam, Q(c.WriteParam)), Q(c.Write));
  }
}

TEST_F(MemberItemsTest, MulticastAccessorCode) {
  // The field name appears as the target and as the first operand, while the handler is only the
  // second operand. Both are passed as method pointers cast to System.Delegate, and the result is
  // cast back to the event type.
  EXPECT_EQ(MulticastEventAddCode(Q("FClick"), Q("TNotifyEvent"), Q("Value")),
            "FClick := TNotifyEvent(System.Delegate.Combine(System.Delegate(@FClick), System.Delegate(@Value)));");
  EXPECT_EQ(MulticastEventRemoveCode(Q("FClick"), Q("TNotifyEvent"), Q("Value")),
            "FClick := TNotifyEvent(System.Delegate.Remove(System.Delegate(@FClick), System.Delegate(@Value)));");
  // Names are data, never read as a format.
  EXPECT_EQ(MulticastEventAddCode(Q("F%s"), Q("T%d"), Q("V")),
            "F%s := T%d(System.Delegate.Combine(System.Delegate(@F%s), System.Delegate(@V)));");
}

TEST_F(MemberItemsTest, ProposedAccessorNames) {
  auto click = Make<TPropertyItem>("Click");
  // Switches the proposed prefixes from Get and Set to add_ and remove_.
  click->SetIsMulticastEvent(true);
  EXPECT_EQ(click->DefaultReadMethodName(), "add_Click");
  EXPECT_EQ(click->DefaultWriteMethodName(), "remove_Click");
  auto count = Make<TPropertyItem>("Count");
  EXPECT_EQ(count->DefaultReadMethodName(), "GetCount");
  // A name passed in replaces the property's own, so a proposal can be made for a rename that has
  // not happened yet.
  EXPECT_EQ(count->DefaultWriteMethodName(Q("Total")), "SetTotal");
  EXPECT_EQ(count->DefaultStateFieldName(), "FCount");
  // The static form needs no property: the first argument says whether the event is multicast.
  EXPECT_EQ(TPropertyItem::DefaultReadMethodName(true, Q("Key")), "add_Key");
  // The prefix is read at each call, so the existing item follows the changed preference at once.
  Preferences(lanPascal)->SetReadMethodPrefix(Q("Read"));
  EXPECT_EQ(count->DefaultReadMethodName(), "ReadCount");
  EXPECT_EQ(PropNameStatesToStatus({}), pnsUnique);
  // When several states were collected the more serious one wins, here the identical signature.
  EXPECT_EQ(PropNameStatesToStatus({pnsDuplicateIndexer, pnsDuplicateSignature}), pnsDuplicateSignature);
}

// --- links ----------------------------------------------------------------------------------------

class TUndefinedLinks : public TPropLinksData {
public:
  explicit TUndefinedLinks(TPropertyItem* AProperty) : TPropLinksData(AProperty) {}
  // A language other than the property's own. This is what makes ForceLinksClass refuse the class
  // below.
  TSourceLanguageKind Language() const override { return lanUndefined; }
};

TEST_F(MemberItemsTest, LinksAreMadeOnDemandAndReplacedByForce) {
  auto owner = Make<TClassItem>("TFoo");
  TPropertyItem* property = Add<TPropertyItem>(owner.get(), "Count");
  // Reading the current links must not create them, otherwise the checks that follow would prove
  // nothing.
  EXPECT_EQ(property->CurrentLinks(), nullptr);
  TPropLinksData* links = property->Links();
  ASSERT_NE(dynamic_cast<TPascalPropertyLinks*>(links), nullptr);
  // Links come back already analyzed, so a caller can use them without a separate step.
  EXPECT_TRUE(links->Analyzed());
  EXPECT_EQ(links->Prop(), property);
  EXPECT_EQ(links->BaseClass(), owner.get());
  // The same object is returned as long as it still fits. A second request does not build new
  // links.
  EXPECT_EQ(property->Links(), links);

  // The ordinary Pascal links are not of the requested derived class, so they are replaced. The
  // test does not touch the earlier pointer again.
  TPropLinksData* edit = property->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>());
  ASSERT_NE(dynamic_cast<TPascalPropertyEditLinks*>(edit), nullptr);
  EXPECT_TRUE(edit->Analyzed());
  // Edit links are Pascal links too: asking for those keeps them.
  EXPECT_EQ(property->ForceLinksClass(PropLinksClassOf<TPascalPropertyLinks>()), edit);
  EXPECT_EQ(property->Links(), edit);

  // Links of another language are refused, and the next request makes Pascal links again.
  EXPECT_THROW(property->ForceLinksClass(PropLinksClassOf<TUndefinedLinks>()), EAssertionFailed);
  // The refusal leaves the property without links: the edit links it had before are gone as well.
  EXPECT_EQ(property->CurrentLinks(), nullptr);
  EXPECT_NE(dynamic_cast<TPascalPropertyLinks*>(property->Links()), nullptr);
}

TEST_F(MemberItemsTest, LinksNeedARegisteredClassAndAClassAboveTheProperty) {
  auto loose = Make<TPropertyItem>("Count");
  // Links need a class above the property, and this one has no parent. The failed attempt leaves
  // nothing behind.
  EXPECT_THROW(loose->Links(), EAssertionFailed);
  EXPECT_EQ(loose->CurrentLinks(), nullptr);

  auto owner = Make<TClassItem>("TFoo");
  TPropertyItem* property = Add<TPropertyItem>(owner.get(), "Count");
  // Takes the registered link classes away, so the request fails even though the owner is present.
  // InitializePropLinks below must follow, or later tests could not create links either.
  FinalizePropLinks();
  EXPECT_THROW(property->Links(), EAssertionFailed);
  InitializePropLinks();
  EXPECT_NE(property->Links(), nullptr);
}

// --- delegates ------------------------------------------------------------------------------------

TEST_F(MemberItemsTest, DelegateDeclarationsAndDescriptions) {
  struct TCase {
    const char* Name;
    TCodeItemKind Kind;
    TMethodKind MethodKind;
    const char* Parameters;
    const char* DataName;
    TCallConvention CallConvention;
    const char* Declaration;
    const char* ListDescription;
  };
  // The kind decides the wording: ckDelegate adds "of object", ckMethodReference writes "reference
  // to", and ckFunctionPointer has neither. The calling convention is written in the declaration
  // but not in the list description, which shows empty brackets when there are no parameters.
  const TCase cases[] = {
      {"TNotifyEvent", ckDelegate, mkProcedure, "Sender: TObject", "", ccDefault,
       "TNotifyEvent = procedure(Sender: TObject) of object;", "TNotifyEvent (Sender: TObject);"},
      {"TFunc", ckFunctionPointer, mkFunction, "A: Integer", "Integer", ccStdCall,
       "TFunc = function(A: Integer): Integer stdcall;", "TFunc (A: Integer): Integer;"},
      {"TProc", ckMethodReference, mkProcedure, "", "", ccDefault, "TProc = reference to procedure;", "TProc ();"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Declaration);
    auto source = Make<TDelegateItem>(c.Name);
    source->SetDelegateKind(c.Kind);
    source->SetMethodKind(c.MethodKind);
    source->SetParameters(Q(c.Parameters));
    source->SetDataName(Q(c.DataName));
    source->SetCallConvention(c.CallConvention);
    // Carried over by the copy, as checked below, though none of the expected declarations
    // mentions it.
    source->SetDirectives({doUnsafe});
    // The texts are read from a copy and not from the source, so each case tests AssignDeclaration
    // as well.
    auto delegate = Make<TDelegateItem>("");
    delegate->AssignDeclaration(source.get());
    EXPECT_EQ(delegate->Kind(), c.Kind);
    EXPECT_EQ(delegate->Directives(), TDelegateDirectives{doUnsafe});
    EXPECT_EQ(delegate->Declaration(), Q(c.Declaration));
    EXPECT_EQ(delegate->ListDescription(), Q(c.ListDescription));
    EXPECT_EQ(delegate->HasReturnType(), c.MethodKind == mkFunction);
  }
}

TEST_F(MemberItemsTest, ADelegateIsAPublicTypeOfADelegateKind) {
  auto delegate = Make<TDelegateItem>("TEvent");
  EXPECT_EQ(delegate->Kind(), ckDelegate);
  EXPECT_EQ(delegate->Visibility(), scPublic);
  EXPECT_EQ(delegate->CallConvention(), ccDefault);
  EXPECT_NE(delegate->AsTypeItem(), nullptr);
  // Only delegate kinds are accepted. The rejected call leaves the kind as it was.
  EXPECT_THROW(delegate->SetDelegateKind(ckClass), EAssertionFailed);
  EXPECT_EQ(delegate->DelegateKind(), ckDelegate);
  // A function whose result type is not known yet lists like a procedure.
  delegate->SetMethodKind(mkFunction);
  EXPECT_EQ(delegate->ListDescription(), "TEvent ();");
  delegate->SetDataName(Q("Integer"));
  EXPECT_EQ(delegate->ListDescription(), "TEvent (): Integer;");
  delegate->SetDelegateKind(ckFunctionPointer);
  EXPECT_TRUE(delegate->IsFunctionPointer());
  EXPECT_FALSE(delegate->IsMethodReference());
  EXPECT_EQ(MessageOf([&] { delegate->CheckNewName(Q("TEvent"), Q("1Event")); }),
            "\"1Event\" is not a valid identifier");
}

class TDelegateModel : public TCodeItemModel {
public:
  // Returns a new item that the caller owns, or null for an unknown name. The language is ignored
  // here.
  std::unique_ptr<TCodeItem> FindDelegateCopy(const QString& Name, TSourceLanguageKind) override {
    if (Name != "TKnown") return nullptr;
    auto copy = TCodeItem::NewItem<TDelegateItem>();
    copy->SetName(Name);
    return copy;
  }
  void LoadDelegates(TStrings& Strings, TSourceLanguageKind) override { Strings.Add(QStringLiteral("TKnown")); }
};

TEST_F(MemberItemsTest, KnownDelegatesComeFromTheCodeItemModel) {
  TStringList names;
  // Without a model of the test's own, the list stays empty and the search returns null instead of
  // failing.
  TDelegateItem::LoadDelegates(names, lanPascal);
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(TDelegateItem::FindDelegateCopy(Q("TKnown"), lanPascal), nullptr);

  // The model is handed over with its ownership. The static functions of TDelegateItem then pass
  // their requests on to it.
  SetCodeItemModel(std::make_unique<TDelegateModel>());
  TDelegateItem::LoadDelegates(names, lanPascal);
  // Trimmed because the text of a string list ends with a line break.
  EXPECT_EQ(names.Text().trimmed(), "TKnown");
  std::unique_ptr<TDelegateItem> copy = TDelegateItem::FindDelegateCopy(Q("TKnown"), lanPascal);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "TKnown");
  EXPECT_EQ(TDelegateItem::FindDelegateCopy(Q("TOther"), lanPascal), nullptr);
  // Takes the model away again so that it does not answer in later tests.
  SetCodeItemModel(nullptr);
}

// --- resolution clauses and visibility markers ---------------------------------------------------------

TEST_F(MemberItemsTest, ResolutionClausesSplitTheirName) {
  // Only the full name is given. The interface and the method are its parts before and after the
  // dot.
  auto clause = Make<TResClauseItem>("IFoo.Bar");
  clause->SetImplMethod(Q("DoBar"));
  EXPECT_EQ(clause->Declaration(), "procedure IFoo.Bar = DoBar;");
  EXPECT_EQ(clause->ListDescription(), "IFoo.Bar=DoBar;");
  EXPECT_EQ(clause->InterfaceName(), "IFoo");
  EXPECT_EQ(clause->IntfMethod(), "Bar");
  // Each setter replaces its own part and leaves the other: IFoo.Bar becomes IFoo.Baz, and the
  // next one makes it IOther.Baz.
  clause->SetIntfMethod(Q("Baz"));
  EXPECT_EQ(clause->Name(), "IFoo.Baz");
  clause->SetInterfaceName(Q("IOther"));
  EXPECT_EQ(clause->Name(), "IOther.Baz");
  clause->SetMethodKind(mkFunction);
  EXPECT_EQ(clause->Declaration(), "function IOther.Baz = DoBar;");

  // Without a dot the whole name counts as the interface and the method is empty. Setting the
  // method then adds the dot.
  auto bare = Make<TResClauseItem>("IFoo");
  EXPECT_EQ(bare->InterfaceName(), "IFoo");
  EXPECT_EQ(bare->IntfMethod(), QString());
  bare->SetIntfMethod(Q("Run"));
  EXPECT_EQ(bare->Name(), "IFoo.Run");

  // A new name needs both parts, so a plain identifier that would do for another member is refused
  // here.
  EXPECT_EQ(MessageOf([&] { clause->CheckNewName(Q("IOther.Baz"), Q("Bar")); }), "\"Bar\" is not a valid identifier");
  EXPECT_EQ(MessageOf([&] { clause->CheckNewName(Q("IOther.Baz"), Q("IOther.Run")); }), "<no exception>");

  auto copy = Make<TResClauseItem>("");
  copy->AssignDeclaration(clause.get());
  EXPECT_EQ(copy->Declaration(), clause->Declaration());
}

TEST_F(MemberItemsTest, ResolutionClausesFindTheirInterfaceInTheModule) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  // A class with the interface's name, placed before it. A search by name alone would stop here,
  // so the lookup has to test the class kind too.
  TClassItem* notAnInterface = Add<TClassItem>(module.get(), "IFoo");
  TClassItem* intf = Add<TClassItem>(module.get(), "IFoo");
  intf->SetClassKind(clInterface);
  TMethodItem* bar = Add<TMethodItem>(intf, "Bar");
  TClassItem* impl = Add<TClassItem>(module.get(), "TImpl");
  TResClauseItem* clause = Add<TResClauseItem>(impl, "IFoo.Bar");
  // Names are matched without regard to case, for the interface here and for its method in the
  // next line.
  EXPECT_EQ(clause->FindInterface(Q("ifoo")), intf);
  EXPECT_EQ(clause->FindIntfMethod(Q("IFoo"), Q("BAR")), bar);
  EXPECT_EQ(clause->FindIntfMethod(Q("IFoo"), Q("Baz")), nullptr);
  EXPECT_EQ(clause->FindInterface(Q("IBar")), nullptr);
  // Only the class named IFoo is left, and it must not be taken for the interface. The pointers
  // intf and bar may not be used after this.
  module->DeleteChild(intf);
  EXPECT_EQ(clause->FindInterface(Q("IFoo")), nullptr);
  EXPECT_NE(notAnInterface, nullptr);
  // A clause that stands in no module has nowhere to search and gets null.
  EXPECT_EQ(Make<TResClauseItem>("IFoo.Bar")->FindInterface(Q("IFoo")), nullptr);
}

TEST_F(MemberItemsTest, VisibilityMarkers) {
  auto marker = TCodeItem::NewItem<TVisibilityItem>();
  EXPECT_EQ(marker->Kind(), ckVisibility);
  // A new marker stands for the default visibility, which has no keyword in the source. The list
  // still needs something to show, so it says "default".
  EXPECT_EQ(marker->Declaration(), QString());
  EXPECT_EQ(marker->ListDescription(), "default");
  // From here on both texts are the keyword itself, without a semicolon.
  marker->SetVisibility(scStrictPrivate);
  EXPECT_EQ(marker->Declaration(), "strict private");
  EXPECT_EQ(marker->ListDescription(), "strict private");
}

}  // namespace
