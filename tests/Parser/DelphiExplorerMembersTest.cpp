// Members and routine headers of the Delphi grammar: visibility sections, fields, properties
// and events, methods with their directives, global and external routines, forward
// declarations, resolution clauses, attributes, hint directives and anonymous methods.
#include "DelphiExplorerTestSupport.h"

using namespace kyx;
using namespace kyx::test;

namespace {

// Checks what the Delphi grammar makes of class members and routine headers: the kind of item, the
// texts cut out of the source, the flags, the messages and the links between declarations and
// bodies. Tests of a class body pass it to ParseBody, which wraps it in a class TFoo, parses the
// unit and returns the class item for scoped lookups. Tests that need a whole unit call Parse or
// Refresh themselves. Expected lines and columns are counted by hand from the literals, so a
// change to a literal or to the wrapping moves them.
class DelphiExplorerMembersTest : public DelphiExplorerTest {
protected:
  // Parses a unit with one class TFoo whose body is Body; returns the class.
  TClassItem* ParseBody(const QString& Body, const QString& Before = QString()) {
    Parse(UnitWith(QStringLiteral("type\n") + Before + QStringLiteral("  TFoo = class\n") + Body + QStringLiteral("\n  end;")));
    return Find<TClassItem>(QStringLiteral("TFoo"));
  }
};

// --- visibility sections ------------------------------------------------------------------------

TEST_F(DelphiExplorerMembersTest, VisibilitySections) {
  // Each section holds one field, so a field's visibility shows which marker was in force when it
  // was read.
  TClassItem* c = ParseBody(QStringLiteral("    FA: Integer;\n"
                                           "  strict private\n    FB: Integer;\n"
                                           "  private\n    FC: Integer;\n"
                                           "  strict protected\n    FD: Integer;\n"
                                           "  protected\n    FE: Integer;\n"
                                           "  public\n    FF: Integer;\n"
                                           "  published\n    FG: Integer;\n"
                                           "  automated\n    FH: Integer;"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AllMessages(), "");
  // FA stands before the first marker and so has the default visibility rather than a named one.
  const struct {
    const char* Field;
    TVisibility Visibility;
  } expected[] = {{"FA", scDefault},   {"FB", scStrictPrivate}, {"FC", scPrivate},   {"FD", scStrictProtected},
                  {"FE", scProtected}, {"FF", scPublic},        {"FG", scPublished}, {"FH", scAutomated}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Field);
    TFieldItem* f = Find<TFieldItem>(c, QString::fromLatin1(e.Field));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Visibility(), e.Visibility);
  }
  auto markers = All<TVisibilityItem>(c);
  // Eight fields but seven markers, because FA has none.
  ASSERT_EQ(markers.size(), 7u);
  EXPECT_EQ(markers[0]->Visibility(), scStrictPrivate);
  // Columns count from 1: after two spaces the marker starts at "strict", the first of its two
  // words.
  EXPECT_EQ(markers[0]->ItemStartPos(), 3);
}

TEST_F(DelphiExplorerMembersTest, StrictPublicIsBadFormat) {
  // "strict" may only be followed by "private" or "protected", so the error is reported at
  // "public".
  TClassItem* c = ParseBody(QStringLiteral("  strict public\n    FX: Integer;"));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected token \"public\"")));
  // The failed marker is removed; "public" itself is read again.
  auto markers = All<TVisibilityItem>(c);
  // Just the marker from the second reading of "public" is left, and FX below takes its visibility
  // from it.
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->Visibility(), scPublic);
  EXPECT_EQ(Find<TFieldItem>(c, QStringLiteral("FX"))->Visibility(), scPublic);
}

// --- fields -------------------------------------------------------------------------------------

TEST_F(DelphiExplorerMembersTest, FieldsInClassBodies) {
  // The semicolons and the "end" inside FRec belong to the record type. FLast shows that the
  // members after it are still read as fields of TFoo.
  TClassItem* c = ParseBody(QStringLiteral("    A, B: Integer;\n"
                                           "    FOnClick: procedure(Sender: TObject) of object;\n"
                                           "    FNext: TList<string>;\n"
                                           "    FRec: record X, Y: Integer; end;\n"
                                           "    FOld: Integer deprecated 'use FNew';\n"
                                           "    FAligned: Int64 align 8;\n"
                                           "    FLast: Byte;"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AllMessages(), "");
  const struct {
    const char* Name;
    const char* Type;
  } expected[] = {{"A, B", "Integer"},
                  {"FOnClick", "procedure(Sender: TObject) of object"},
                  {"FNext", "TList<string>"},
                  {"FRec", "record X, Y: Integer; end"},
                  {"FOld", "Integer"},
                  {"FAligned", "Int64"},
                  {"FLast", "Byte"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Name);
    TFieldItem* f = Find<TFieldItem>(c, QString::fromLatin1(e.Name));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DataName(), QString::fromLatin1(e.Type));
    EXPECT_EQ(f->FieldKind(), fkInstance);
    EXPECT_FALSE(f->BadFormat());
  }
  TFieldItem* old = Find<TFieldItem>(c, QStringLiteral("FOld"));
  EXPECT_TRUE(old->HintDirectives().Contains(hdDeprecated));
  // The text keeps its quotes from the source.
  EXPECT_EQ(old->DeprecatedInfo(), QStringLiteral("'use FNew'"));
  // "align 8" is reported through the same set as the hint directives.
  EXPECT_TRUE(Find<TFieldItem>(c, QStringLiteral("FAligned"))->HintDirectives().Contains(hdAlign));
  TFieldItem* ab = Find<TFieldItem>(c, QStringLiteral("A, B"));
  EXPECT_EQ(ab->LineNr(), 4);
  EXPECT_EQ(ab->ItemStartPos(), 5);
  EXPECT_EQ(ab->EndLine(), 4);
}

// In FGet the type goes on after the closing ">" with "of object", while in FRef the ">" is its
// last character. Run after them shows that both fields ended at their own ";".
TEST_F(DelphiExplorerMembersTest, ProceduralFieldWithAGenericResultType) {
  // The result type's generic arguments must not disturb the text read for the field's type.
  TClassItem* c = ParseBody(QStringLiteral("    FGet: function(A: Integer): TList<Integer> of object;\n"
                                           "    FRef: reference to function: TArray<string>;\n"
                                           "    procedure Run;"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AllMessages(), "");
  TFieldItem* get = Find<TFieldItem>(c, QStringLiteral("FGet"));
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get->DataName(), QStringLiteral("function(A: Integer): TList<Integer> of object"));
  EXPECT_EQ(Find<TFieldItem>(c, QStringLiteral("FRef"))->DataName(), QStringLiteral("reference to function: TArray<string>"));
  EXPECT_NE(Find<TMethodItem>(c, QStringLiteral("Run")), nullptr);
}

// Every row puts its error in a different spot: a missing colon, a text after "platform", a "=" in
// place of the type, and a reserved word in the name list. The item survives with BadFormat set,
// and the next field must come out undamaged.
TEST_F(DelphiExplorerMembersTest, MalformedFieldsAreMarkedAndReadingGoesOn) {
  struct TCase {
    const char* Decl;
    // The name read before the error. In the last row that is just "X", since "begin" is not
    // accepted as a second name.
    const char* Name;
    // The token that the message has to quote, the first one that does not fit.
    const char* Token;
  } cases[] = {
      {"X Integer;", "X", "Integer"},
      {"X: Integer platform 'a';", "X", "'a'"},
      {"X = 5;", "X", "="},
      {"X, begin: Integer;", "X", "begin"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Decl);
    TClassItem* cls = ParseBody(QStringLiteral("    ") + QString::fromLatin1(c.Decl) + QStringLiteral("\n    FGood: Integer;"));
    ASSERT_NE(cls, nullptr);
    TFieldItem* f = Find<TFieldItem>(cls, QString::fromLatin1(c.Name));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->BadFormat());
    // Only the start of the message is compared, so what follows the token is left open.
    EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected token \"%1\"").arg(QString::fromLatin1(c.Token))))
        << AllMessages();
    TFieldItem* good = Find<TFieldItem>(cls, QStringLiteral("FGood"));
    ASSERT_NE(good, nullptr);
    EXPECT_FALSE(good->BadFormat());
  }
}

// --- properties and events ----------------------------------------------------------------------

TEST_F(DelphiExplorerMembersTest, PropertySpecifiers) {
  // Covers each specifier at least once, on properties that need no other declaration in the unit:
  // accessors such as GetItem are kept as text and need not exist.
  TClassItem* c = ParseBody(QStringLiteral(
      "    property Items[I: Integer]: string read GetItem write SetItem; default;\n"
      "    property Count: Integer read FCount write SetCount stored IsStored default 0;\n"
      "    property Left: Integer index 1 read GetCoord nodefault;\n"
      "    property Data: TRec read FData.Value[0].X;\n"
      "    property Service: IService read FService implements IService, IOther;\n"
      "    property Id: Integer readonly dispid 201;\n"
      "    class property Shared: Integer read FShared;\n"
      "    property Caption;"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AllMessages(), "");
  TPropertyItem* items = Find<TPropertyItem>(c, QStringLiteral("Items"));
  ASSERT_NE(items, nullptr);
  // The index parameters are stored without their brackets.
  EXPECT_EQ(items->ArrayStr(), QStringLiteral("I: Integer"));
  EXPECT_EQ(items->DataName(), QStringLiteral("string"));
  EXPECT_EQ(items->ReadSpec(), QStringLiteral("GetItem"));
  EXPECT_EQ(items->WriteSpec(), QStringLiteral("SetItem"));
  EXPECT_TRUE(items->Directive(prArray));
  // "default" after the first ";" marks the default array property. In Count, "default 0" stands
  // before the ";" and gives a default value instead, which is checked through DefaultSpec and
  // DefaultStr.
  EXPECT_TRUE(items->Directive(prDefaultArray));
  // A property with a type is a new declaration; compare Caption below, which has none.
  EXPECT_FALSE(items->Directive(prOverride));
  EXPECT_EQ(items->EndLine(), 4);
  TPropertyItem* count = Find<TPropertyItem>(c, QStringLiteral("Count"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->StorageStr(), QStringLiteral("IsStored"));
  EXPECT_TRUE(count->Directive(prStored));
  EXPECT_EQ(count->DefaultSpec(), dsDefault);
  EXPECT_EQ(count->DefaultStr(), QStringLiteral("0"));
  TPropertyItem* left = Find<TPropertyItem>(c, QStringLiteral("Left"));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->IndexStr(), QStringLiteral("1"));
  EXPECT_TRUE(left->Directive(prIndex));
  EXPECT_EQ(left->DefaultSpec(), dsNoDefault);
  // An accessor can be a path with dots and an index, not only a single name.
  EXPECT_EQ(Find<TPropertyItem>(c, QStringLiteral("Data"))->ReadSpec(), QStringLiteral("FData.Value[0].X"));
  // The interface list is kept as one text, comma included.
  EXPECT_EQ(Find<TPropertyItem>(c, QStringLiteral("Service"))->ImplementsStr(), QStringLiteral("IService, IOther"));
  TPropertyItem* id = Find<TPropertyItem>(c, QStringLiteral("Id"));
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->Directive(prReadOnly));
  EXPECT_EQ(id->DispID(), QStringLiteral("201"));
  TPropertyItem* shared = Find<TPropertyItem>(c, QStringLiteral("Shared"));
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->IsStatic());
  EXPECT_EQ(shared->ItemStartPos(), 5);  // at "class"
  TPropertyItem* caption = Find<TPropertyItem>(c, QStringLiteral("Caption"));
  ASSERT_NE(caption, nullptr);
  // A property with neither type nor index parameters redeclares an inherited one, which sets
  // prOverride and leaves DataName empty.
  EXPECT_TRUE(caption->Directive(prOverride));
  EXPECT_EQ(caption->DataName(), QString());
}

TEST_F(DelphiExplorerMembersTest, PropertyRedeclarationsAndErrors) {
  // The two good properties frame the two bad ones, so the test also shows that an error does not
  // spread to its neighbours.
  TClassItem* c = ParseBody(QStringLiteral("    property Items; default;\n"
                                           "    property Caption index 1;\n"
                                           "    property X: Integer readonly writeonly;\n"
                                           "    property Y: Integer read FY;"));
  ASSERT_NE(c, nullptr);
  TPropertyItem* items = Find<TPropertyItem>(c, QStringLiteral("Items"));
  ASSERT_NE(items, nullptr);
  // There are no brackets in this redeclaration; the "default" directive alone marks the property
  // as an array.
  EXPECT_TRUE(items->Directive(prArray));
  EXPECT_TRUE(items->Directive(prOverride));
  EXPECT_TRUE(items->Directive(prDefaultArray));
  EXPECT_FALSE(items->BadFormat());
  // "index" is not accepted when the property has no type.
  EXPECT_TRUE(Find<TPropertyItem>(c, QStringLiteral("Caption"))->BadFormat());
  // "readonly" and "writeonly" exclude each other.
  EXPECT_TRUE(Find<TPropertyItem>(c, QStringLiteral("X"))->BadFormat());
  EXPECT_FALSE(Find<TPropertyItem>(c, QStringLiteral("Y"))->BadFormat());
  EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected token \"index\" in line 6")));
}

// A property becomes an event in three ways here: its type is a procedural type declared in the
// unit, its name and type fit the fix-events rule, or it has "add" and "remove" accessors.
TEST_F(DelphiExplorerMembersTest, PropertiesOfDelegateTypesBecomeEvents) {
  TClassItem* c = ParseBody(QStringLiteral("    property OnMine: TMyEvent read FOnMine write FOnMine;\n"
                                           "    property OnX: TFoo read FX;\n"
                                           "    property Once: TFoo read FOnce;\n"
                                           "    property OnCount: Integer read FCount;\n"
                                           "    property Changed: TFoo add AddChanged remove RemoveChanged;"),
                            QStringLiteral("  TMyEvent = procedure(Sender: TObject) of object;\n"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AllMessages(), "");
  TEventItem* mine = Find<TEventItem>(c, QStringLiteral("OnMine"));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->ReadSpec(), QStringLiteral("FOnMine"));
  EXPECT_EQ(mine->DataName(), QStringLiteral("TMyEvent"));
  EXPECT_EQ(mine->LineNr(), 5);
  // The fix-events option (on by default) takes "On" + capital letter with a user type.
  EXPECT_NE(Find<TEventItem>(c, QStringLiteral("OnX")), nullptr);
  // "Once" begins with "On" but goes on with a small letter. OnCount below has the capital, but
  // its type is Integer.
  EXPECT_EQ(Find<TEventItem>(c, QStringLiteral("Once")), nullptr);
  EXPECT_EQ(Find<TEventItem>(c, QStringLiteral("OnCount")), nullptr);
  TEventItem* changed = Find<TEventItem>(c, QStringLiteral("Changed"));
  ASSERT_NE(changed, nullptr);
  EXPECT_TRUE(changed->IsMulticastEvent());
  // For a multicast event the "add" accessor is stored as ReadSpec and the "remove" accessor as
  // WriteSpec.
  EXPECT_EQ(changed->ReadSpec(), QStringLiteral("AddChanged"));
  EXPECT_EQ(changed->WriteSpec(), QStringLiteral("RemoveChanged"));
  // The events keep their place among the members.
  EXPECT_EQ(c->Children(0)->Name(), QStringLiteral("OnMine"));
  // One child for each declaration: an event takes the place of its property instead of being
  // added beside it.
  EXPECT_EQ(c->ChildCount(), 5);
}

// The order of steps matters. The first parse has the option off and runs before the global
// delegates are loaded, so OnChange stays a property; the second differs only in the loaded
// delegates and turns it into an event.
TEST_F(DelphiExplorerMembersTest, FixEventsOptionAndGlobalDelegates) {
  auto* options = dynamic_cast<TDelphiExplorerOptions*>(ExplorerRegistry->Options(lanPascal));
  ASSERT_NE(options, nullptr);
  // Must be set before ParseBody; the check on FixEvents afterwards confirms that the explorer
  // took it over.
  options->SetFixEvents(false);
  TClassItem* c = ParseBody(QStringLiteral("    property OnX: TFoo read FX;\n    property OnChange: TNotifyEvent read FOnChange;"));
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(Explorer->FixEvents());
  EXPECT_EQ(Find<TEventItem>(c, QStringLiteral("OnX")), nullptr);
  EXPECT_EQ(Find<TEventItem>(c, QStringLiteral("OnChange")), nullptr);

  // The built-in global delegates file names TNotifyEvent.
  kyx::LoadGlobalDelegates();
  ASSERT_TRUE(IsGlobalDelegate(QStringLiteral("TNotifyEvent")));
  c = ParseBody(QStringLiteral("    property OnX: TFoo read FX;\n    property OnChange: TNotifyEvent read FOnChange;"));
  // OnX stays a property in both parses, because TFoo is no delegate and the naming rule is off.
  EXPECT_EQ(Find<TEventItem>(c, QStringLiteral("OnX")), nullptr);
  EXPECT_NE(Find<TEventItem>(c, QStringLiteral("OnChange")), nullptr);
}

// Calls Refresh twice on one explorer object, since state kept from one module to the next could
// only show up there.
TEST_F(DelphiExplorerMembersTest, DelegatesOfOneModuleDoNotLeakIntoTheNext) {
  Explorer = TDelphiModuleExplorer::Create();
  Explorer->Refresh(UnitWith(QStringLiteral("type\n  TMine = procedure of object;")));
  EXPECT_TRUE(Explorer->Delegates().Contains(QStringLiteral("TMine")));
  auto* options = dynamic_cast<TDelphiExplorerOptions*>(ExplorerRegistry->Options(lanPascal));
  // With the naming rule off, a known delegate type is what could still make Handler an event.
  options->SetFixEvents(false);
  Explorer->Refresh(UnitWith(QStringLiteral("type\n  TFoo = class\n    property Handler: TMine read FH;\n  end;")));
  // The second unit uses TMine without declaring it, so its own set of delegates must not contain
  // the name.
  EXPECT_FALSE(Explorer->Delegates().Contains(QStringLiteral("TMine")));
  EXPECT_EQ(Find<TEventItem>(QStringLiteral("Handler")), nullptr);
  EXPECT_NE(Find<TPropertyItem>(QStringLiteral("Handler")), nullptr);
}

// --- methods and routines -----------------------------------------------------------------------

TEST_F(DelphiExplorerMembersTest, MethodDirectives) {
  // The methods are checked by index, so the order of these lines fixes the numbers below; a line
  // added in the middle shifts those after it.
  TClassItem* c = ParseBody(QStringLiteral(
      "    constructor Create(AOwner: TComponent); override;\n"
      "    destructor Destroy; override;\n"
      "    procedure Paint; virtual; abstract;\n"
      "    procedure WMPaint(var Msg: TMessage); message WM_PAINT;\n"
      "    function Calc(A: Integer): Integer; overload; inline;\n"
      "    function Calc(A: Double): Double; overload; reintroduce; dynamic;\n"
      "    procedure Std; stdcall; export;\n"
      "    procedure Exp; export; stdcall;\n"
      "    procedure Old; deprecated 'use New'; final;\n"
      "    procedure Disp; dispid 12;\n"
      "    class function Make: TFoo; static;\n"
      "    class operator Add(const A, B: TFoo): TFoo;\n"
      "    function Get<T>(const Key: string): T;"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AllMessages(), "");
  auto methods = All<TMethodItem>(c);
  ASSERT_EQ(methods.size(), 13u);
  EXPECT_EQ(methods[0]->MethodKind(), mkConstructor);
  EXPECT_EQ(methods[0]->Parameters(), QStringLiteral("AOwner: TComponent"));
  EXPECT_TRUE(methods[0]->Directive(pdOverride));
  EXPECT_EQ(methods[1]->MethodKind(), mkDestructor);
  EXPECT_TRUE(methods[2]->Directive(pdVirtual));
  EXPECT_TRUE(methods[2]->Directive(pdAbstract));
  EXPECT_TRUE(methods[3]->Directive(pdMessage));
  // For a message handler, which has no result, DataName holds the message identifier.
  EXPECT_EQ(methods[3]->DataName(), QStringLiteral("WM_PAINT"));
  EXPECT_EQ(methods[4]->DataName(), QStringLiteral("Integer"));
  // The directives after the result type are all collected: Calc at 4 is overload and inline, the
  // one at 5 has three.
  EXPECT_TRUE(methods[4]->IsOverload());
  EXPECT_TRUE(methods[4]->Directive(pdInline));
  EXPECT_TRUE(methods[5]->Directive(pdReintroduce));
  EXPECT_TRUE(methods[5]->Directive(pdDynamic));
  // Std and Exp have "stdcall" and "export" in opposite order; the calling convention must come
  // out the same.
  EXPECT_EQ(methods[6]->CallConvention(), ccStdCall);
  EXPECT_EQ(methods[7]->CallConvention(), ccStdCall);
  EXPECT_TRUE(methods[8]->HintDirectives().Contains(hdDeprecated));
  EXPECT_EQ(methods[8]->DeprecatedInfo(), QStringLiteral("'use New'"));
  // "final" on a method is reported as pdSealed.
  EXPECT_TRUE(methods[8]->Directive(pdSealed));
  EXPECT_EQ(methods[9]->DispID(), QStringLiteral("12"));
  EXPECT_TRUE(methods[10]->IsClassMethod());
  EXPECT_TRUE(methods[10]->Directive(pdStatic));
  // Disp stands right before the class methods and has no "class" prefix, so it must not pick up
  // the flag.
  EXPECT_FALSE(methods[9]->IsClassMethod());
  EXPECT_EQ(methods[11]->MethodKind(), mkOperator);
  // An operator is written with "class" and counts as a class method, although its kind is
  // mkOperator.
  EXPECT_TRUE(methods[11]->IsClassMethod());
  EXPECT_EQ(methods[11]->Name(), QStringLiteral("Add"));
  // The type parameters are part of the name, so a lookup for "Get" alone would have to ask for
  // "Get<T>".
  EXPECT_EQ(methods[12]->Name(), QStringLiteral("Get<T>"));
  EXPECT_EQ(methods[12]->DataName(), QStringLiteral("T"));
}

// The dispatch number comes after a ";" for the method but directly behind "readonly" for the
// property; both forms must reach DispID.
TEST_F(DelphiExplorerMembersTest, DispatchInterfaceMembers) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  IDisp = dispinterface\n"
                                "    ['{11111111-2222-3333-4444-555555555555}']\n"
                                "    function Open(const Name: WideString): Integer; dispid 201;\n"
                                "    property Count: Integer readonly dispid 202;\n"
                                "  end;")));
  EXPECT_EQ(AllMessages(), "");
  TClassItem* disp = Find<TClassItem>(QStringLiteral("IDisp"));
  ASSERT_NE(disp, nullptr);
  EXPECT_EQ(disp->ClassKind(), clDispInterface);
  // The brackets are dropped and the quotes are kept.
  EXPECT_EQ(disp->GUID(), QStringLiteral("'{11111111-2222-3333-4444-555555555555}'"));
  TMethodItem* open = Find<TMethodItem>(disp, QStringLiteral("Open"));
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->DispID(), QStringLiteral("201"));
  TPropertyItem* count = Find<TPropertyItem>(disp, QStringLiteral("Count"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->DispID(), QStringLiteral("202"));
  EXPECT_TRUE(count->Directive(prReadOnly));
}

// "forward" is a real directive, but it is only valid for routines outside a class. The method
// stays in the tree with BadFormat set, and the one after it is still read.
TEST_F(DelphiExplorerMembersTest, ForwardInsideAClassIsAnError) {
  TClassItem* c = ParseBody(QStringLiteral("    procedure Bad; forward;\n    procedure Good;"));
  ASSERT_NE(c, nullptr);
  TMethodItem* bad = Find<TMethodItem>(c, QStringLiteral("Bad"));
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(bad->BadFormat());
  EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected directive")));
  EXPECT_NE(Find<TMethodItem>(c, QStringLiteral("Good")), nullptr);
}

TEST_F(DelphiExplorerMembersTest, ResolutionClauses) {
  // The third clause lacks its "=". DoBar is an ordinary method, so it is not among the clauses.
  TClassItem* c = ParseBody(QStringLiteral("    procedure IFoo.Bar = DoBar;\n"
                                           "    function IList<T>.Get = GetItem;\n"
                                           "    procedure IBad.Run DoRun;\n"
                                           "    procedure DoBar;"));
  ASSERT_NE(c, nullptr);
  auto clauses = All<TResClauseItem>(c);
  // The malformed clause is kept and counted as well; only its BadFormat flag tells it apart.
  ASSERT_EQ(clauses.size(), 3u);
  EXPECT_EQ(clauses[0]->Name(), QStringLiteral("IFoo.Bar"));
  EXPECT_EQ(clauses[0]->ImplMethod(), QStringLiteral("DoBar"));
  EXPECT_EQ(clauses[0]->MethodKind(), mkProcedure);
  EXPECT_EQ(clauses[0]->ItemStartPos(), 5);
  // The type argument stays in the name, and the dot after ">" still leads to the method.
  EXPECT_EQ(clauses[1]->Name(), QStringLiteral("IList<T>.Get"));
  EXPECT_EQ(clauses[1]->MethodKind(), mkFunction);
  EXPECT_TRUE(clauses[2]->BadFormat());
  EXPECT_NE(Find<TMethodItem>(c, QStringLiteral("DoBar")), nullptr);
}

// The items come in source order: Beep 0, the two Log declarations 1 and 2, the forward Helper 3,
// the two Log bodies 4 and 5, the Helper body 6. The call to Helper inside the first Log body
// makes no item.
TEST_F(DelphiExplorerMembersTest, GlobalRoutinesExternalsForwardsAndOverloads) {
  Parse(QStringLiteral(
      "unit U;\n"
      "interface\n"
      "function Beep(Freq, Dur: Cardinal): LongBool; stdcall; external 'kernel32.dll' name 'Beep';\n"
      "procedure Log(const S: string); overload;\n"
      "procedure Log(I: Integer); overload;\n"
      "implementation\n"
      "procedure Helper; forward;\n"
      "procedure Log(const S: string);\n"
      "begin\n"
      "  Helper;\n"
      "end;\n"
      "procedure Log(I: Integer);\n"
      "begin\n"
      "end;\n"
      "procedure Helper;\n"
      "var\n"
      "  X: Integer;\n"
      "begin\n"
      "end;\n"
      "end.\n"));
  EXPECT_EQ(AllMessages(), "");
  auto procs = All<TProcData>(Module());
  ASSERT_EQ(procs.size(), 7u);
  TProcData* beep = procs[0];
  EXPECT_TRUE(beep->Directive(pdExternal));
  // All the text after "external" is kept, including the "name" part.
  EXPECT_EQ(beep->ExternalSpec(), QStringLiteral("'kernel32.dll' name 'Beep'"));
  EXPECT_EQ(beep->CallConvention(), ccStdCall);
  EXPECT_EQ(beep->DataName(), QStringLiteral("LongBool"));
  EXPECT_TRUE(procs[1]->IsOverload());
  // Both Log declarations share their name, so the parameter lists decide which body belongs to
  // which.
  EXPECT_EQ(procs[1]->Impl(), procs[4]);
  EXPECT_EQ(procs[2]->Impl(), procs[5]);
  TProcData* helper = procs[3];
  EXPECT_TRUE(helper->Directive(pdForward));
  // A forward declaration is linked to its body in the same way as a declaration in the interface
  // section, though both are in the implementation section here.
  EXPECT_EQ(helper->Impl(), procs[6]);
  EXPECT_EQ(procs[6]->BeginLine(), 17);
  EXPECT_EQ(procs[6]->EndLine(), 18);
}

// Run has a nested routine in front of its own variables and body, so the "end;" of Local must not
// be taken for the end of Run.
TEST_F(DelphiExplorerMembersTest, MethodImplementationsAreLinked) {
  Parse(QStringLiteral(
      "unit U;\n"
      "interface\n"
      "type\n"
      "  TFoo = class\n"
      "    procedure Run(A: Integer);\n"
      "    class function Make: TFoo;\n"
      "  end;\n"
      "  TList<T> = class\n"
      "    procedure Add(const Item: T);\n"
      "  end;\n"
      "implementation\n"
      "procedure TFoo.Run(A: Integer);\n"
      "  procedure Local;\n"
      "  begin\n"
      "  end;\n"
      "var\n"
      "  I: Integer;\n"
      "begin\n"
      "  for I := 0 to A do Local;\n"
      "end;\n"
      "class function TFoo.Make: TFoo;\n"
      "begin\n"
      "  Result := TFoo.Create;\n"
      "end;\n"
      "procedure TList<T>.Add(const Item: T);\n"
      "begin\n"
      "end;\n"
      "end.\n"));
  EXPECT_EQ(AllMessages(), "");
  TMethodItem* run = Find<TMethodItem>(Find<TClassItem>(QStringLiteral("TFoo")), QStringLiteral("Run"));
  ASSERT_NE(run, nullptr);
  auto impls = All<TMethodImplItem>(Module());
  // One for each qualified header. Local is not a method body and is found below as a child of the
  // first one.
  ASSERT_EQ(impls.size(), 3u);
  EXPECT_EQ(run->Impl(), impls[0]);
  EXPECT_EQ(impls[0]->BaseClass(), QStringLiteral("TFoo"));
  EXPECT_EQ(impls[0]->EndLine(), 19);
  EXPECT_NE(Find<TProcData>(impls[0], QStringLiteral("Local")), nullptr);
  EXPECT_TRUE(impls[1]->IsClassMethod());
  EXPECT_NE(impls[1]->Decl(), nullptr);
  // The reference form drops the parameter names: "TList<T>" becomes "TList<>". The next check
  // shows that the link to the declaration is made for a generic class too.
  EXPECT_EQ(impls[2]->RefBaseClass(), QStringLiteral("TList<>"));
  EXPECT_NE(impls[2]->Decl(), nullptr);
}

TEST_F(DelphiExplorerMembersTest, ImplementationsPairByClassFlagAndOperatorResult) {
  // Each pair of declarations shares its parameter list; the implementations come in the
  // other order, so only what tells the two apart can pair them.
  const struct {
    // Written without the closing ";", because the same text serves for the class, where ";
    // overload;" is added, and for the body.
    const char* First;
    const char* Second;
  } cases[] = {
      {"class operator Implicit(A: TFoo): Integer", "class operator Implicit(A: TFoo): string"},
      {"class procedure Make(A: Integer)", "procedure Make(A: Integer)"},
  };
  for (const auto& c : cases) {
    const QString first = QString::fromLatin1(c.First);
    const QString second = QString::fromLatin1(c.Second);
    // "class operator Implicit(" -> "class operator TFoo.Implicit("
    const auto impl = [](const QString& Decl) {
      // Searching back from the "(" skips the spaces inside the parameter list. In the first row
      // the "(" is at index 23 and the space before the name at 14, so "TFoo." goes in at 15. The
      // declaration must therefore have a parameter list.
      const qsizetype name = Decl.lastIndexOf(u' ', Decl.indexOf(u'(')) + 1;
      // insert changes the string in place, so it works on a copy of the parameter.
      return QString(Decl).insert(name, QStringLiteral("TFoo.")) + QStringLiteral(";\nbegin\nend;\n");
    };
    Parse(QStringLiteral("unit U;\ninterface\ntype\n  TFoo = record\n    ") + first + QStringLiteral("; overload;\n    ") +
          second + QStringLiteral("; overload;\n  end;\nimplementation\n") + impl(second) + impl(first) +
          QStringLiteral("end.\n"));
    EXPECT_EQ(AllMessages(), "") << c.First;
    const auto decls = All<TMethodItem>(Find<TClassItem>(QStringLiteral("TFoo")));
    const auto impls = All<TMethodImplItem>(Module());
    ASSERT_EQ(decls.size(), 2u) << c.First;
    ASSERT_EQ(impls.size(), 2u) << c.First;
    // The bodies were written second then first, so the right partners lie crosswise. Pairing by
    // order, or by name and parameters alone, would link 0 with 0.
    EXPECT_EQ(decls[0]->Impl(), impls[1]) << c.First;
    EXPECT_EQ(decls[1]->Impl(), impls[0]) << c.First;
  }
}

// One anonymous method sits in a routine body and one in the initialization section, so both
// places must be searched. Each has its own "begin" and "end" inside a call's parentheses.
TEST_F(DelphiExplorerMembersTest, AnonymousMethodsAreCountedNotModelled) {
  Parse(QStringLiteral("unit U;\n"
                       "interface\n"
                       "implementation\n"
                       "procedure Run;\n"
                       "begin\n"
                       "  TThread.Queue(nil, procedure\n"
                       "    begin\n"
                       "    end);\n"
                       "end;\n"
                       "initialization\n"
                       "  Register(function(A: Integer): Boolean\n"
                       "    begin\n"
                       "      Result := A > 0;\n"
                       "    end);\n"
                       "end.\n"));
  EXPECT_EQ(AllMessages(), "");
  TIntList& lines = Module()->AnonymousMethods();
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], 6);
  EXPECT_EQ(lines[1], 11);
  // Run is the only routine item; neither anonymous method has become one.
  EXPECT_EQ(All<TProcData>(Module()).size(), 1u);
  EXPECT_EQ(Find<TProcData>(QStringLiteral("Run"))->EndLine(), 8);
}

TEST_F(DelphiExplorerMembersTest, AttributesArePassedOver) {
  // Attributes stand before a type, on the same line as a field, and on a line above a method, the
  // last with a comma and an argument in parentheses.
  Parse(UnitWith(QStringLiteral("type\n"
                                "  [Serializable]\n"
                                "  TFoo = class\n"
                                "  private\n"
                                "    [Weak] FRef: TObject;\n"
                                "  public\n"
                                "    [Test, Category('x')]\n"
                                "    procedure Run;\n"
                                "  end;")));
  // Counts errors alone, so a message of lower severity would not fail the test.
  EXPECT_EQ(AllMessages(smtError), "");
  TClassItem* c = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  // The attributes make no members of their own here, but the class records that there were some.
  EXPECT_TRUE(c->ContainsAttributes());
  EXPECT_NE(Find<TFieldItem>(c, QStringLiteral("FRef")), nullptr);
  EXPECT_NE(Find<TMethodItem>(c, QStringLiteral("Run")), nullptr);
}

TEST_F(DelphiExplorerMembersTest, ModuleHintDirectives) {
  // Hint directives come between the unit name and its ";". Two in a row must both be kept, and
  // the text goes with "deprecated".
  TModuleItem* m = Parse(QStringLiteral("unit U platform deprecated 'gone';\ninterface\nimplementation\nend."));
  EXPECT_TRUE(m->HintDirectives().Contains(hdPlatform));
  EXPECT_TRUE(m->HintDirectives().Contains(hdDeprecated));
  EXPECT_EQ(m->DeprecatedInfo(), QStringLiteral("'gone'"));
  EXPECT_FALSE(m->BadFormat());
}

}  // namespace
