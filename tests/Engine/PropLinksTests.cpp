/*
 * Checks how a property's read and write specifiers are resolved against the fields and methods of
 * its class. Each test fills one class through the fixture's Add helpers, then asks for the
 * property's links and looks at the access kinds, the members found and the references those
 * members hold back to the property. The order matters: directives, index and array parameters are
 * set before the links are first asked for, and a later change to a member shows only after an
 * explicit analysis. Further tests cover freed members, a second links class that leaves the
 * members untouched, and the analysis of a whole class.
 */
#include "Engine/PropLinks.h"

#include "MembersTestSupport.h"
#include "World/Dictionaries.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// A class TFoo to which each test adds a property and its would-be accessors.
class PropLinksTest : public MembersTest {
protected:
  void SetUp() override {
    MembersTest::SetUp();
    Class = Make<TClassItem>("TFoo");
  }
  void TearDown() override {
    // The class goes before the base fixture is torn down, the reverse of the order in SetUp, so
    // its items never outlive what the base provides.
    Class.reset();
    MembersTest::TearDown();
  }

  // An empty Read or Write stands for a property without that accessor; the links then report
  // rwNone for it.
  TPropertyItem* AddProperty(const char* Name, const char* DataName, const char* Read, const char* Write) {
    TPropertyItem* p = Add<TPropertyItem>(Class.get(), Name);
    p->SetDataName(Q(DataName));
    p->SetReadSpec(Q(Read));
    p->SetWriteSpec(Q(Write));
    return p;
  }
  TFieldItem* AddField(const char* Name, const char* DataName) {
    TFieldItem* f = Add<TFieldItem>(Class.get(), Name);
    f->SetDataName(Q(DataName));
    return f;
  }
  // With an empty Result the method keeps its default kind. Otherwise it becomes a function whose
  // data name is the result type, which is what a getter is compared by.
  TMethodItem* AddMethod(const char* Name, const char* Params, const char* Result = "") {
    TMethodItem* m = Add<TMethodItem>(Class.get(), Name);
    m->SetParameters(Q(Params));
    if (*Result) {
      m->SetMethodKind(mkFunction);
      m->SetDataName(Q(Result));
    }
    return m;
  }
  // EXPECT is used because ASSERT needs a function returning void. On a wrong links class the test
  // therefore goes on with a null pointer, which the callers do not check.
  static TPascalPropertyLinks* LinksOf(TPropertyItem* P) {
    auto* links = dynamic_cast<TPascalPropertyLinks*>(P->Links());
    EXPECT_NE(links, nullptr);
    return links;
  }

  std::unique_ptr<TClassItem> Class;
};

// The field counts as state field because it is named F plus the property's name and has the
// property's type. The setter fits by its name, Set plus the property's name, and by its single
// parameter, whose name and const modifier the links keep.
TEST_F(PropLinksTest, AStateFieldAndASetterAreRecognisedAndPointBack) {
  TFieldItem* field = AddField("FName", "string");
  TMethodItem* setter = AddMethod("SetName", "const Value: string");
  TPropertyItem* property = AddProperty("Name", "string", "FName", "SetName");
  TPascalPropertyLinks* links = LinksOf(property);
  EXPECT_EQ(links->ReadAccess(), rwField);
  EXPECT_EQ(links->WriteAccess(), rwMethod);
  EXPECT_TRUE(links->HasStateField());
  EXPECT_EQ(links->StateField(), field);
  EXPECT_EQ(links->ReadMember(), field);
  EXPECT_EQ(links->WriteMember(), setter);
  EXPECT_EQ(links->WriteMethod(), setter);
  EXPECT_EQ(links->ReadMethod(), nullptr);
  EXPECT_TRUE(links->ConstWriteParam());
  EXPECT_EQ(links->WriteParam(), "Value");
  EXPECT_EQ(field->PropRef(), property);
  EXPECT_EQ(setter->PropRef(), property);
  EXPECT_TRUE(setter->IsAccessMember());
  TDictionary state;
  field->GetStateAttrs(state);
  EXPECT_EQ(state.Values(Q("PropRef")), "Name");
}

// The name fits but Integer is not string, so the access drops from rwField to rwCustom. The
// member is still found by name, while the empty write specifier gives rwNone rather than
// rwCustom.
TEST_F(PropLinksTest, AFieldOfAnotherTypeIsOnlyTheReadMember) {
  TFieldItem* field = AddField("FName", "Integer");
  TPascalPropertyLinks* links = LinksOf(AddProperty("Name", "string", "FName", ""));
  EXPECT_EQ(links->ReadAccess(), rwCustom);
  EXPECT_EQ(links->ReadMember(), field);
  EXPECT_EQ(links->StateField(), nullptr);
  EXPECT_FALSE(links->HasStateField());
  EXPECT_EQ(links->WriteAccess(), rwNone);
}

// FetchName has the signature of a getter but not the name GetName, so it is found as a member and
// yet not accepted as the read method. The qualified Inherited.SetName matches no member of the
// class at all.
TEST_F(PropLinksTest, UnconventionalAndForeignAccessorsAreCustom) {
  TMethodItem* getter = AddMethod("FetchName", "", "string");
  TPropertyItem* property = AddProperty("Name", "string", "FetchName", "Inherited.SetName");
  TPascalPropertyLinks* links = LinksOf(property);
  EXPECT_EQ(links->ReadAccess(), rwCustom);
  EXPECT_EQ(links->ReadMember(), getter);
  EXPECT_EQ(links->ReadMethod(), nullptr);
  EXPECT_EQ(links->WriteAccess(), rwCustom);
  EXPECT_EQ(links->WriteMember(), nullptr);
  // An accessor by name still points back, as the explorer groups it with its property.
  EXPECT_EQ(getter->PropRef(), property);
}

TEST_F(PropLinksTest, AnIndexedGetterTakesTheIndex) {
  TMethodItem* getter = AddMethod("GetItem", "Index: Integer", "string");
  TPropertyItem* property = AddProperty("Item", "string", "GetItem", "");
  property->SetDirective(prIndex, true);
  property->SetIndexStr(Q("3"));
  EXPECT_EQ(LinksOf(property)->ReadAccess(), rwMethod);
  EXPECT_EQ(LinksOf(property)->ReadMethod(), getter);

  // Without a parameter the getter can no longer receive the index 3, so it falls back to a custom
  // accessor that is still known by name.
  getter->SetParameters(QString());
  // Changing the method does not refresh the links of the property; the analysis has to be run
  // again to see it.
  property->Links()->Analyze();
  EXPECT_EQ(LinksOf(property)->ReadAccess(), rwCustom);
  EXPECT_EQ(LinksOf(property)->ReadMember(), getter);

  // A heading that does not parse is no getter; the analysis goes on.
  getter->SetParameters(Q("A + B"));
  EXPECT_NO_THROW(property->Links()->Analyze());
  EXPECT_EQ(LinksOf(property)->ReadAccess(), rwCustom);
}

TEST_F(PropLinksTest, SettersOfIndexedPropertiesNeedAPlainIntegerIndex) {
  struct TCase {
    const char* Params;
    TRWAccessEx Access;
  };
  // The accepted headings start with one plain Integer parameter, in whatever letter case,
  // followed by the value. A var modifier, a default value, an attribute, another index type, a
  // lacking index or a part that does not parse turns the access into rwCustom.
  const TCase cases[] = {
      {"Index: Integer; const Value: string", rwMethod},
      {"index: integer; Value: string", rwMethod},
      {"Index: Integer; Value: string", rwMethod},
      {"var Index: Integer; Value: string", rwCustom},
      {"Index: Integer = 0; Value: string", rwCustom},
      {"Index: Cardinal; Value: string", rwCustom},
      {"Value: string", rwCustom},
      {"", rwCustom},
      {"[Ref] Index: Integer; Value: string", rwCustom},
      {"Index: Integer; A + B", rwCustom},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Params);
    // The members of the previous case have to go first, or a second SetItem and Item would stand
    // beside the old ones and the lookup by name could meet the wrong heading.
    Class->Clear();
    AddMethod("SetItem", c.Params);
    TPropertyItem* property = AddProperty("Item", "string", "", "SetItem");
    property->SetDirective(prIndex, true);
    EXPECT_EQ(LinksOf(property)->WriteAccess(), c.Access);
  }
}

// The strict rules for the index do not extend to the value: a var parameter is accepted here. Its
// name is still reported, and ConstWriteParam stays false because the modifier is var and not
// const.
TEST_F(PropLinksTest, WithoutAnIndexAnyLastParameterIsTheValue) {
  AddMethod("SetCount", "var Amount: Integer");
  TPascalPropertyLinks* links = LinksOf(AddProperty("Count", "Integer", "", "SetCount"));
  EXPECT_EQ(links->WriteAccess(), rwMethod);
  EXPECT_EQ(links->WriteParam(), "Amount");
  EXPECT_FALSE(links->ConstWriteParam());
}

// Items[Index: Integer]: string read GetItems, with overloads of GetItems.
TEST_F(PropLinksTest, ADefaultArrayPropertyPicksTheGetterBySignature) {
  AddMethod("GetItems", "Name: string", "string");
  TMethodItem* byIndex = AddMethod("GetItems", "I: Integer", "string");
  TPropertyItem* property = AddProperty("Items", "string", "GetItems", "");
  property->SetArrayStr(Q("Index: Integer"));
  property->SetDirectives({prArray, prDefaultArray});
  EXPECT_EQ(LinksOf(property)->ReadAccess(), rwMethod);
  EXPECT_EQ(LinksOf(property)->ReadMethod(), byIndex);

  // Two overloads of the matching signature: none is taken.
  AddMethod("GetItems", "K: Integer", "string");
  property->Links()->Analyze();
  EXPECT_EQ(LinksOf(property)->ReadAccess(), rwCustom);
  EXPECT_EQ(LinksOf(property)->ReadMember(), nullptr);
}

// Without prDefaultArray the signature plays no part in the choice. The first GetItems is taken
// even though its string parameter does not fit the Integer index, and it is still accepted as the
// read method.
TEST_F(PropLinksTest, AnArrayPropertyThatIsNotTheDefaultTakesTheFirstOfTheName) {
  TMethodItem* first = AddMethod("GetItems", "Name: string", "string");
  AddMethod("GetItems", "I: Integer", "string");
  TPropertyItem* property = AddProperty("Items", "string", "GetItems", "");
  property->SetArrayStr(Q("Index: Integer"));
  property->SetDirective(prArray, true);
  EXPECT_EQ(LinksOf(property)->ReadMember(), first);
  EXPECT_EQ(LinksOf(property)->ReadMethod(), first);
}

// Both overloads take the Integer index, so only the type of the value tells them apart: the first
// has Integer, the second the property's string.
TEST_F(PropLinksTest, ADefaultArraySetterIsFoundByItsWholeSignature) {
  AddMethod("SetItems", "Index: Integer; const Value: Integer");
  TMethodItem* setter = AddMethod("SetItems", "Index: Integer; const Value: string");
  TPropertyItem* property = AddProperty("Items", "string", "", "SetItems");
  property->SetArrayStr(Q("Index: Integer"));
  property->SetDirectives({prArray, prDefaultArray});
  EXPECT_EQ(LinksOf(property)->WriteAccess(), rwMethod);
  EXPECT_EQ(LinksOf(property)->WriteMethod(), setter);
}

// Neither specifier names FCount. It is found by the naming convention and the matching type
// alone, and it points back to the property just as a field named in a specifier would.
TEST_F(PropLinksTest, AConventionalFieldBesideMethodAccessorsIsTheStateField) {
  AddMethod("GetCount", "", "Integer");
  AddMethod("SetCount", "Value: Integer");
  TFieldItem* field = AddField("FCount", "Integer");
  TPropertyItem* property = AddProperty("Count", "Integer", "GetCount", "SetCount");
  TPascalPropertyLinks* links = LinksOf(property);
  EXPECT_EQ(links->ReadAccess(), rwMethod);
  EXPECT_EQ(links->WriteAccess(), rwMethod);
  EXPECT_TRUE(links->HasStateField());
  EXPECT_EQ(links->StateField(), field);
  EXPECT_EQ(field->PropRef(), property);

  // Not for an array property.
  property->SetDirective(prArray, true);
  property->Links()->Analyze();
  EXPECT_FALSE(LinksOf(property)->HasStateField());
}

// For a multicast event the read specifier holds the add method and the write specifier the remove
// method. Both take the handler as a parameter and return nothing, so the add method would fail
// the check for an ordinary getter.
TEST_F(PropLinksTest, MulticastAccessorsAreCheckedAsSetters) {
  TMethodItem* adder = AddMethod("add_Click", "Handler: TNotifyEvent");
  TMethodItem* remover = AddMethod("remove_Click", "const Handler: TNotifyEvent");
  TPropertyItem* property = AddProperty("Click", "TNotifyEvent", "add_Click", "remove_Click");
  property->SetIsMulticastEvent(true);
  TPascalPropertyLinks* links = LinksOf(property);
  EXPECT_EQ(links->ReadMethod(), adder);
  EXPECT_EQ(links->WriteMethod(), remover);
  EXPECT_EQ(links->ReadAccess(), rwMethod);
  EXPECT_EQ(links->WriteAccess(), rwMethod);
}

TEST_F(PropLinksTest, FreedMembersAndPropertiesLeaveNothingDangling) {
  TFieldItem* field = AddField("FName", "string");
  TMethodItem* setter = AddMethod("SetName", "const Value: string");
  TPropertyItem* property = AddProperty("Name", "string", "FName", "SetName");
  TPascalPropertyLinks* links = LinksOf(property);
  // Deleting the setter clears it from links that are already analysed, without a new analysis.
  // Deleting the property afterwards also frees the field from its back reference; from then on
  // the links pointer must not be used.
  Class->DeleteChild(setter);
  EXPECT_EQ(links->WriteMethod(), nullptr);
  EXPECT_EQ(links->WriteMember(), nullptr);
  Class->DeleteChild(property);
  EXPECT_EQ(field->PropRef(), nullptr);
  EXPECT_FALSE(field->IsAccessMember());
}

TEST_F(PropLinksTest, EditLinksRecordBindingsAndLeaveTheTreeAlone) {
  TMethodItem* getter = AddMethod("GetCount", "", "Integer");
  getter->SetBindingKind(bkAbstract);
  getter->SetVisibility(scProtected);
  TMethodItem* setter = AddMethod("SetCount", "Value: Integer");
  setter->SetBindingKind(bkDynamic);
  setter->SetVisibility(scStrictPrivate);
  TFieldItem* field = AddField("FCount", "Integer");
  TPropertyItem* property = AddProperty("Count", "Integer", "GetCount", "SetCount");
  // The links class is forced before anything else asks for this property's links. The default
  // class would already have set PropRef on the members, and the checks for null below would fail.
  auto* links = dynamic_cast<TPascalPropertyEditLinks*>(
      property->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->ReadMethod(), getter);
  EXPECT_EQ(links->StateField(), field);
  EXPECT_EQ(links->ReadBinding(), bkAbstract);
  EXPECT_EQ(links->ReadVisibility(), scProtected);
  EXPECT_EQ(links->WriteBinding(), bkDynamic);
  EXPECT_EQ(links->WriteVisibility(), scStrictPrivate);
  EXPECT_EQ(getter->PropRef(), nullptr);
  EXPECT_EQ(setter->PropRef(), nullptr);
  EXPECT_EQ(field->PropRef(), nullptr);

  links->SetReadSnippet(Q("Result := 1;"));
  links->SetReadCode(true);
  // Reset drops the found methods and the access kinds as well as the recorded binding, visibility
  // and snippet, so the links look like those of a property without accessors.
  links->Reset();
  EXPECT_EQ(links->ReadBinding(), bkStatic);
  EXPECT_EQ(links->ReadVisibility(), scDefault);
  EXPECT_EQ(links->ReadSnippet(), QString());
  EXPECT_FALSE(links->ReadCode());
  EXPECT_EQ(links->ReadMethod(), nullptr);
  EXPECT_EQ(links->ReadAccess(), rwNone);
}

TEST_F(PropLinksTest, AClassAnalysesItsPropertiesAndEvents) {
  // FCount and FOnChange do not exist yet, so the first analysis can only yield rwCustom for both
  // items.
  TPropertyItem* property = AddProperty("Count", "Integer", "FCount", "");
  TEventItem* event = Add<TEventItem>(Class.get(), "OnChange");
  event->SetDataName(Q("TNotifyEvent"));
  event->SetReadSpec(Q("FOnChange"));
  Class->AssurePropLinksAnalyzed();
  EXPECT_EQ(LinksOf(property)->ReadAccess(), rwCustom);
  EXPECT_EQ(LinksOf(event)->ReadAccess(), rwCustom);

  TFieldItem* count = AddField("FCount", "Integer");
  TFieldItem* onChange = AddField("FOnChange", "TNotifyEvent");
  // The class counts as analysed already, so this call does nothing and the new fields stay
  // unnoticed. Only AnalyzePropLinks looks again and turns them into state fields.
  Class->AssurePropLinksAnalyzed();
  EXPECT_EQ(LinksOf(property)->ReadAccess(), rwCustom);
  Class->AnalyzePropLinks();
  EXPECT_EQ(LinksOf(property)->StateField(), count);
  EXPECT_EQ(LinksOf(event)->StateField(), onChange);
  EXPECT_EQ(LinksOf(event)->ReadAccess(), rwField);
}

}  // namespace
