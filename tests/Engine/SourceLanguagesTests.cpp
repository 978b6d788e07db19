/*
 * Exercises the Pascal language object: how it is looked up, how it compares names, how it turns
 * declaration records into text, and how it passes on a change of the language mode. Most tests
 * act on the shared PascalLanguage, so a mode, preference or validator set early in a test still
 * holds for its later lines. The declaration tests fill a record, make one call and compare the
 * whole string, so blanks and directive order count. The later tests follow SetLanguageMode
 * through the identifier validator to the registered observers, and the last one shuts the
 * languages down.
 */
#include "Engine/SourceLanguages.h"

#include "CodeModelTestSupport.h"
#include "Engine/CodeItemModels.h"
#include "Engine/ParsingLocks.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kyx;
using kyx::test::CodeModelTest;
using kyx::test::TTestItem;

namespace {

using kyx::test::Q;

// --- the language object ------------------------------------------------------------------------

TEST_F(CodeModelTest, ThePascalLanguageIsTheDefaultAndMadeOnce) {
  // A fatal assertion, because the lines below call through this pointer.
  ASSERT_NE(PascalLanguage, nullptr);
  EXPECT_EQ(DefaultLanguage, PascalLanguage);
  TPascalLanguage* first = PascalLanguage;
  // Initializing a second time must keep the existing object, or pointers taken earlier, like
  // `first`, would no longer match the global.
  InitializeSourceLanguages();
  EXPECT_EQ(PascalLanguage, first);
  EXPECT_EQ(TSourceLanguage::Instance(lanPascal), PascalLanguage);
  EXPECT_EQ(TSourceLanguage::Instance(lanUndefined), DefaultLanguage);
  // A value outside the known kinds is refused by an assertion. It does not fall back to the
  // default language the way lanUndefined does.
  EXPECT_THROW(TSourceLanguage::Instance(static_cast<TSourceLanguageKind>(7)), EAssertionFailed);
  EXPECT_TRUE(PascalLanguage->IsPascal());
  // IsPascal does not follow from the class: a second TPascalLanguage answers false, while the
  // registered object answers true.
  auto other = TPascalLanguage::Create();
  EXPECT_FALSE(other->IsPascal());
  EXPECT_EQ(PascalLanguage->LanguageKind(), lanPascal);
  EXPECT_FALSE(PascalLanguage->CaseSensitive());
  EXPECT_FALSE(PascalLanguage->GarbageCollected());
  EXPECT_EQ(PascalLanguage->SupportedVisibilities(), AllVisibilities);
  EXPECT_EQ(PascalLanguage->PrivateVisibility(), scPrivate);
}

TEST_F(CodeModelTest, NamesCompareIgnoringTheCaseOfAsciiLettersOnly) {
  EXPECT_TRUE(PascalLanguage->SameText(u"TFooBar", u"tfoobar"));
  // The sharp s is not expanded to SS, so five characters stand against six. On the next line the
  // two umlauts differ in case alone and are still unequal, because folding stops at ASCII.
  EXPECT_FALSE(PascalLanguage->SameText(u"Größe", u"GRÖSSE"));
  EXPECT_FALSE(PascalLanguage->SameText(u"ä", u"Ä"));
  // The result is exactly -1, 0 or 1 here. The first two letters match once case is ignored, and c
  // sorts before D at the third.
  EXPECT_EQ(PascalLanguage->CompareText(u"abc", u"ABD"), -1);
  // By plain character code B (66) would sort before a (97). The result 1 shows that case is
  // folded before the letters are ordered.
  EXPECT_EQ(PascalLanguage->CompareText(u"B", u"a"), 1);
  EXPECT_EQ(PascalLanguage->CompareText(u"Same", u"sAME"), 0);
}

TEST_F(CodeModelTest, ClassifiersAreFoundByClassKindItemKindAndName) {
  TSourceLanguage* l = PascalLanguage;
  EXPECT_EQ(l->ClassifierKind(ckNameSpace), l->NameSpaceClassifier());
  EXPECT_EQ(l->ClassifierKind(ckEnum), l->EnumClassifier());
  EXPECT_EQ(l->ClassifierKind(ckRecord), l->ClassifierKind(clRecord));
  // An item kind without a classifier of its own gets the clUndefined one, which is a real object
  // and not null. The unknown and empty names below end there too.
  EXPECT_EQ(l->ClassifierKind(ckField), l->ClassifierKind(clUndefined));
  EXPECT_EQ(l->ClassifierKind(ckModule), l->ClassifierKind(clModule));
  EXPECT_EQ(l->ClassifierKind(Q("Enum")), l->EnumClassifier());
  EXPECT_EQ(l->ClassifierKind(Q("NAMESPACE")), l->NameSpaceClassifier());
  // The name is matched whole and without regard to case, blank included. That is why
  // "enumeration" below does not find the classifier named Enum.
  EXPECT_EQ(l->ClassifierKind(Q("Class Helper")), l->ClassifierKind(clHelper));
  EXPECT_EQ(l->ClassifierKind(Q("enumeration")), l->ClassifierKind(clUndefined));
  EXPECT_EQ(l->ClassifierKind(Q("")), l->ClassifierKind(clUndefined));
  // Walks the enumeration by number, so a kind added between clUndefined and clModule needs a
  // classifier that reports that same kind.
  for (int k = clUndefined; k <= clModule; ++k) EXPECT_EQ(l->ClassifierKind(static_cast<TClassKind>(k))->Kind(), k);
}

TEST_F(CodeModelTest, ReservedWordsAndTypeAliases) {
  EXPECT_FALSE(PascalLanguage->IsReservedWord(Q("begin")));
  AddReservedWords({"begin"});
  // The repeated word is dropped, which the count of 1 below shows.
  AddReservedWords({"begin"});
  EXPECT_EQ(PascalLanguage->ReservedWords().Count(), 1);
  EXPECT_TRUE(PascalLanguage->IsReservedWord(Q("BEGIN")));
  // The alias lookup ignores case and answers with the target's own spelling. A name without an
  // alias comes back unchanged.
  EXPECT_EQ(PascalLanguage->ResolveAliasedType(Q("iunknown")), "IInterface");
  EXPECT_EQ(PascalLanguage->ResolveAliasedType(Q("TObject")), "TObject");
  // ResolveRefTypeName resolves aliases as well and also cuts the unit qualifier, so
  // System.Classes.TList becomes TList.
  EXPECT_EQ(PascalLanguage->ResolveRefTypeName(Q("IUnknown")), "IInterface");
  EXPECT_EQ(PascalLanguage->ResolveRefTypeName(Q("System.Classes.TList")), "TList");
}

TEST_F(CodeModelTest, LanguageFeaturesFollowTheMode) {
  struct TCase {
    TDelphiLanguageMode Mode;
    bool Nested;
    bool Anonymous;
    bool Attributes;
    bool Experimental;
  };
  // Going down the rows, features are added and none is taken away: nested types and the
  // experimental hint in the second row, anonymous methods in the third, attributes in the fourth.
  // The last row checks that a later mode keeps them all.
  const TCase cases[] = {{dlmDelphi7Win32, false, false, false, false},
                         {dlmDelphi9Win32, true, false, false, true},
                         {dlmD2009Win32, true, true, false, true},
                         {dlmD2010Win32, true, true, true, true},
                         {dlmDelphi12Win32, true, true, true, true}};
  for (const TCase& c : cases) {
    PascalLanguage->SetLanguageMode(c.Mode);
    EXPECT_EQ(PascalLanguage->LanguageMode(), c.Mode);
    // The mode is printed with a failure because the rows share these lines and could not be told
    // apart otherwise.
    EXPECT_EQ(PascalLanguage->SupportsNestedTypes(), c.Nested) << int(c.Mode);
    EXPECT_EQ(PascalLanguage->SupportsAnonymousMethods(), c.Anonymous) << int(c.Mode);
    EXPECT_EQ(PascalLanguage->SupportsAttributes(), c.Attributes) << int(c.Mode);
    EXPECT_EQ(PascalLanguage->SupportedHintDirectives().Contains(hdExperimental), c.Experimental) << int(c.Mode);
    // The size catches a hint directive gained or lost besides hdExperimental, which the line
    // above would miss.
    EXPECT_EQ(PascalLanguage->SupportedHintDirectives().Size(), c.Experimental ? 5 : 4);
  }
}

TEST_F(CodeModelTest, NearestVisibility) {
  struct TCase {
    TVisibility Value;
    TVisibilities Filter;
    TVisibility Expected;
  };
  // An exact match wins, as in the last row. Otherwise the choice depends on the value: strict
  // protected takes private although public is offered too, and automated takes published before
  // public. Published, public, protected and private do not move to the single neighbour offered
  // here and give scDefault, so callers must expect that answer.
  const TCase cases[] = {
      {scStrictProtected, {scPrivate, scPublic}, scPrivate},
      {scStrictProtected, {scProtected}, scProtected},
      {scAutomated, {scPublic}, scPublic},
      {scAutomated, {scPublished, scPublic}, scPublished},
      {scPublished, {scPrivate}, scDefault},
      {scPublic, {scPrivate}, scDefault},
      {scStrictPrivate, {scPrivate}, scPrivate},
      {scProtected, {scPublic}, scDefault},
      {scPrivate, {scPublic}, scDefault},
      {scPrivate, {scPrivate}, scPrivate},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PascalLanguage->NearestVisibility(c.Value, c.Filter), c.Expected) << int(c.Value);
  EXPECT_EQ(PascalLanguage->VisibilityStr(scStrictProtected), "strict protected");
  EXPECT_EQ(PascalLanguage->VisibilityStr(scDefault), "default");
}

// --- declaration texts --------------------------------------------------------------------------

TEST_F(CodeModelTest, ClassDeclarations) {
  struct TCase {
    TClassDeclInfo Info;
    TDelphiLanguageMode Mode;
    const char* Expected;
  };
  auto info = [](TClassKind Kind, TClassDirectives Directives, const char* Ancestor, const char* Interfaces,
                 const char* Extra = "") {
    TClassDeclInfo i;
    i.Name = QStringLiteral("TFoo");
    i.ClassKind = Kind;
    i.Directives = Directives;
    i.Ancestor = Q(Ancestor);
    i.Interfaces = Q(Interfaces);
    // Info has two uses: for interfaces and dispinterfaces it is the identifier printed in
    // brackets, for helpers it is the type after "for".
    i.Info = Q(Extra);
    return i;
  };
  // The rows pin the less obvious choices. Interfaces without an ancestor bring in TObject, since
  // the first place in the brackets belongs to the ancestor. With both abstract and sealed set,
  // abstract is printed alone. An interface drops both "packed" and its interface list and keeps
  // the ancestor. The bracketed identifier goes on a line of its own after CR LF.
  const TCase cases[] = {
      {info(clClass, {cldSealed}, "TBar", "IA, IB"), dlmDelphi12Win32, "TFoo = class sealed(TBar, IA, IB)"},
      {info(clClass, {}, "", "IA, IB"), dlmDelphi12Win32, "TFoo = class(TObject, IA, IB)"},
      {info(clClass, {}, "", ""), dlmDelphi12Win32, "TFoo = class"},
      {info(clClass, {cldAbstract, cldSealed}, "TBar", ""), dlmDelphi12Win32, "TFoo = class abstract(TBar)"},
      {info(clClass, {cldSealed}, "TBar", ""), dlmDelphi7Win32, "TFoo = class(TBar)"},  // no directives in Delphi 7
      {info(clClass, {cldPacked}, "", ""), dlmDelphi12Win32, "TFoo = packed class "},   // a blank, no directive word
      {info(clRecord, {cldPacked}, "", ""), dlmDelphi12Win32, "TFoo = packed record"},
      {info(clInterface, {cldPacked}, "IBase", "IA"), dlmDelphi12Win32, "TFoo = interface(IBase)"},
      {info(clInterface, {}, "", "", "{1234}"), dlmDelphi12Win32, "TFoo = interface\r\n[{1234}]"},
      {info(clDispInterface, {}, "", "", "{9}"), dlmDelphi12Win32, "TFoo = dispinterface\r\n[{9}]"},
      {info(clHelper, {}, "", "", "TBar"), dlmDelphi12Win32, "TFoo = class helper for TBar"},
      {info(clHelper, {}, "", "IA", "TBar"), dlmDelphi12Win32, "TFoo = class helper(IA) for TBar"},
      {info(clRecordHelper, {}, "", "", "Integer"), dlmDelphi12Win32, "TFoo = record helper for Integer"},
  };
  for (const TCase& c : cases) {
    // Set anew for each row, because the language keeps its mode: the row after the Delphi 7 one
    // expects Delphi 12 output again.
    PascalLanguage->SetLanguageMode(c.Mode);
    EXPECT_EQ(PascalLanguage->ClassDeclaration(c.Info), Q(c.Expected));
  }
}

TEST_F(CodeModelTest, DelegateDeclarations) {
  auto info = [](TCodeItemKind Kind, TMethodKind MethodKind, const char* Params, const char* Result,
                 TCallConvention CallConvention = ccDefault) {
    TDelegateDeclInfo i;
    i.Name = QStringLiteral("TNotifyEvent");
    i.DelegateKind = Kind;
    i.MethodKind = MethodKind;
    i.Parameters = Q(Params);
    // DataName holds the result type. It stays empty for procedures, and then no colon is printed.
    i.DataName = Q(Result);
    i.CallConvention = CallConvention;
    return i;
  };
  // The item kind decides the frame around the same heading: ckDelegate appends "of object",
  // ckMethodReference puts "reference to" in front, and ckFunctionPointer adds neither. A calling
  // convention follows after a blank, with no semicolon before it.
  const struct {
    TDelegateDeclInfo Info;
    const char* Expected;
  } cases[] = {
      {info(ckDelegate, mkProcedure, "Sender: TObject", ""), "TNotifyEvent = procedure(Sender: TObject) of object;"},
      {info(ckFunctionPointer, mkFunction, "A: Integer", "Boolean", ccStdCall),
       "TNotifyEvent = function(A: Integer): Boolean stdcall;"},
      {info(ckMethodReference, mkProcedure, "", ""), "TNotifyEvent = reference to procedure;"},
      {info(ckMethodReference, mkFunction, "", "string"), "TNotifyEvent = reference to function: string;"},
  };
  for (const auto& c : cases) EXPECT_EQ(PascalLanguage->DelegateDeclaration(c.Info), Q(c.Expected));
  // Switched on only after the table, whose rows without parameters expect no brackets.
  Preferences(lanPascal)->SetShowEmptyParamLists(true);
  EXPECT_EQ(PascalLanguage->DelegateDeclaration(info(ckDelegate, mkProcedure, "", "")),
            "TNotifyEvent = procedure() of object;");
}

TEST_F(CodeModelTest, FieldEnumAndUsesDeclarations) {
  TFieldDeclInfo f;
  // The name is printed as it stands, so one record can declare several fields.
  f.Name = QStringLiteral("A, B");
  f.DataName = QStringLiteral("Integer");
  EXPECT_EQ(PascalLanguage->FieldDeclaration(f), "A, B: Integer;");
  f.Initializer = QStringLiteral("5");
  // Listed here with platform first, but printed as deprecated, platform, experimental: the
  // printer sets the order. DeprecatedInfo follows its directive and brings its own quotes.
  f.HintDirectives = {hdPlatform, hdDeprecated, hdExperimental};
  f.DeprecatedInfo = QStringLiteral("'old'");
  EXPECT_EQ(PascalLanguage->FieldDeclaration(f), "A, B: Integer = 5 deprecated 'old' platform experimental;");
  // Delphi 7 loses only "experimental" from this text; the deprecated message and "platform" stay.
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(PascalLanguage->FieldDeclaration(f), "A, B: Integer = 5 deprecated 'old' platform;");
  // Without a type the colon goes as well, which leaves the form of an untyped constant.
  TFieldDeclInfo untyped;
  untyped.Name = QStringLiteral("Max");
  untyped.Initializer = QStringLiteral("10");
  EXPECT_EQ(PascalLanguage->FieldDeclaration(untyped), "Max = 10;");

  TTestItem value(ckEnumValue, Q("clRed"));
  // EnumValueDeclaration adds the comma that separates values in a list, and EnumDeclaration gives
  // the bare name.
  EXPECT_EQ(PascalLanguage->EnumValueDeclaration(value), "clRed,");
  EXPECT_EQ(PascalLanguage->EnumDeclaration(value), "clRed");
  EXPECT_EQ(PascalLanguage->UsesDeclaration({Q("SysUtils, Classes")}), "uses\r  SysUtils, Classes;");
}

TEST_F(CodeModelTest, MethodDeclarations) {
  auto info = [](TMethodKind Kind, const char* Params, const char* Result, TMethodDirectives Directives) {
    TRoutineDeclInfo i;
    i.Name = QStringLiteral("Run");
    i.MethodKind = Kind;
    i.Parameters = Q(Params);
    i.DataName = Q(Result);
    i.Directives = Directives;
    return i;
  };
  // Combines many directives in one record to pin their printed order, which differs from the
  // order given here. pdSealed comes out as "final", and "abstract" is last, even after the hint
  // directives. In the Delphi 7 row static, final and inline disappear while the rest keeps its
  // order.
  TRoutineDeclInfo everything =
      info(mkFunction, "A: Integer", "Boolean",
           {pdReintroduce, pdOverload, pdVirtual, pdStatic, pdExternal, pdSealed, pdInline, pdAbstract});
  everything.CallConvention = ccCDecl;
  everything.ExternalSpec = QStringLiteral("'lib.dll'");
  everything.DispID = QStringLiteral("7");
  everything.HintDirectives = {hdDeprecated, hdLibrary};
  // With pdMessage, DataName is the message constant printed after "message" and not a result
  // type.
  TRoutineDeclInfo message = info(mkProcedure, "var Msg: TMessage", "WM_PAINT", {pdMessage});
  TRoutineDeclInfo impl = info(mkConstructor, "", "", {pdClassMethod, pdVirtual, pdOverload});
  // ckMethodImpl switches to the implementation heading: the name is prefixed with ParentName and
  // a dot, "class" stays, and virtual and overload are left out.
  impl.Kind = ckMethodImpl;
  impl.ParentName = QStringLiteral("TFoo.TInner");
  TRoutineDeclInfo inlineImpl = info(mkFunction, "A: Integer", "Boolean", {pdInline, pdOverload});
  inlineImpl.Kind = ckMethodImpl;
  inlineImpl.ParentName = QStringLiteral("TFoo");
  const struct {
    TRoutineDeclInfo Info;
    TDelphiLanguageMode Mode;
    const char* Expected;
  } cases[] = {
      {info(mkProcedure, "", "", {}), dlmDelphi12Win32, "procedure Run;"},
      {info(mkFunction, "", "", {}), dlmDelphi12Win32, "function Run;"},  // no result type stored
      {info(mkProcedure, "", "", {pdVirtual, pdAbstract}), dlmDelphi12Win32, "procedure Run; virtual; abstract;"},
      {info(mkFunction, "", "Integer", {pdClassMethod, pdOverride}), dlmDelphi12Win32,
       "class function Run: Integer; override;"},
      {message, dlmDelphi12Win32, "procedure Run(var Msg: TMessage); message WM_PAINT;"},
      {everything, dlmDelphi12Win32,
       "function Run(A: Integer): Boolean; reintroduce; overload; virtual; static; cdecl; external 'lib.dll'; "
       "dispid 7; final; inline; deprecated; library; abstract;"},
      {everything, dlmDelphi7Win32,
       "function Run(A: Integer): Boolean; reintroduce; overload; virtual; cdecl; external 'lib.dll'; "
       "dispid 7; deprecated; library; abstract;"},
      {impl, dlmDelphi12Win32, "class constructor TFoo.TInner.Run;"},
      // "inline" is the one directive an implementation heading repeats.
      {inlineImpl, dlmDelphi12Win32, "function TFoo.Run(A: Integer): Boolean; inline;"},
      {inlineImpl, dlmDelphi7Win32, "function TFoo.Run(A: Integer): Boolean;"},
  };
  for (const auto& c : cases) {
    PascalLanguage->SetLanguageMode(c.Mode);
    EXPECT_EQ(PascalLanguage->MethodDeclaration(c.Info), Q(c.Expected));
  }
  // The last row left the language in Delphi 7 mode, so the mode is set back before the preference
  // is checked.
  PascalLanguage->SetLanguageMode(dlmDelphi12Win32);
  Preferences(lanPascal)->SetShowEmptyParamLists(true);
  EXPECT_EQ(PascalLanguage->MethodDeclaration(info(mkProcedure, "", "", {})), "procedure Run();");
}

TEST_F(CodeModelTest, GlobalRoutineDeclarations) {
  TRoutineDeclInfo proc;
  proc.Name = QStringLiteral("Beep");
  proc.MethodKind = mkFunction;
  proc.Parameters = QStringLiteral("Freq: Word");
  proc.DataName = QStringLiteral("Boolean");
  // pdVirtual is in the set on purpose: it has no place on a global routine and is missing from
  // the text. "delayed" joins the external clause without a semicolon of its own.
  proc.Directives = {pdOverload, pdInline, pdForward, pdExternal, pdDelayed, pdVirtual};
  proc.CallConvention = ccStdCall;
  proc.ExternalSpec = QStringLiteral("kernel32");
  proc.HintDirectives = {hdPlatform};
  EXPECT_EQ(PascalLanguage->ProcDeclaration(proc),
            "function Beep(Freq: Word): Boolean; overload; stdcall; inline; forward; external kernel32 delayed; "
            "platform;");
  PascalLanguage->SetLanguageMode(dlmD2009Win32);  // delayed from Delphi 2010 on
  EXPECT_EQ(PascalLanguage->ProcDeclaration(proc),
            "function Beep(Freq: Word): Boolean; overload; stdcall; inline; forward; external kernel32; platform;");
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  // Delphi 7 has no inline, so with the hints cleared the calling convention is the only directive
  // left.
  proc.Directives = {pdInline};
  proc.HintDirectives = {};
  EXPECT_EQ(PascalLanguage->ProcDeclaration(proc), "function Beep(Freq: Word): Boolean; stdcall;");
}

TEST_F(CodeModelTest, PropertyDeclarations) {
  // Fills the text fields for every row, so the directives alone decide what is printed. With only
  // prWriteOnly set, for example, the array, index and stored texts are present in the record but
  // absent from the result.
  auto info = [](TPropertyDirectives Directives) {
    TPropertyDeclInfo p;
    p.Name = QStringLiteral("Items");
    p.DataName = QStringLiteral("TItem");
    p.ArrayStr = QStringLiteral("Index: Integer");
    p.IndexStr = QStringLiteral("3");
    p.ReadSpec = QStringLiteral("GetItem");
    p.WriteSpec = QStringLiteral("SetItem");
    p.StorageStr = QStringLiteral("IsStored");
    p.Directives = Directives;
    return p;
  };
  // Two different defaults meet here: DefaultSpec gives "default 0" inside the declaration, and
  // prDefaultArray adds a separate "default;" after its semicolon.
  TPropertyDeclInfo full = info({prArray, prIndex, prStored, prReadOnly, prDefaultArray});
  full.DefaultSpec = dsDefault;
  full.DefaultStr = QStringLiteral("0");
  full.DispID = QStringLiteral("12");
  full.ImplementsStr = QStringLiteral("IFoo");
  // Carries a stored text and nodefault, yet a static property prints neither. The record
  // `nodefault` below is the counterpart that does print it.
  TPropertyDeclInfo stat = info({prStatic, prStored});
  stat.DefaultSpec = dsNoDefault;
  TPropertyDeclInfo multicast = info({});
  multicast.IsMulticastEvent = true;
  TPropertyDeclInfo nodefault = info({});
  nodefault.DefaultSpec = dsNoDefault;
  const struct {
    TPropertyDeclInfo Info;
    const char* Expected;
  } cases[] = {
      {full,
       "property Items[Index: Integer]: TItem index 3 read GetItem write SetItem readonly stored IsStored default 0 "
       "dispid 12 implements IFoo; default;"},
      {info({prOverride, prArray}), "property Items read GetItem write SetItem;"},
      {stat, "class property Items: TItem read GetItem write SetItem;"},
      {multicast, "property Items: TItem add GetItem remove SetItem;"},
      {nodefault, "property Items: TItem read GetItem write SetItem nodefault;"},
      {info({prWriteOnly}), "property Items: TItem read GetItem write SetItem writeonly;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PascalLanguage->PropertyDeclaration(c.Info), Q(c.Expected));
    // Events go through the same table, so both calls must keep giving identical text.
    EXPECT_EQ(PascalLanguage->EventDeclaration(c.Info), Q(c.Expected));
  }
  // In Delphi 7 mode the word "class" is dropped as well, while stored and nodefault stay away.
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(PascalLanguage->PropertyDeclaration(stat), "property Items: TItem read GetItem write SetItem;");
}

// --- the language mode and its observers --------------------------------------------------------

TEST_F(CodeModelTest, ObserversHearEachModeChangeOnceInRegistrationOrder) {
  QStringList heard;
  TLanguageObserver first(nullptr, PascalLanguage);
  TLanguageObserver second(nullptr, PascalLanguage);
  // The sender handed to the callback is the observer itself, not the language whose mode changed.
  first.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &first);
    heard.append(Q("first"));
  };
  second.OnChange = [&](TObject*) { heard.append(Q("second")); };
  PascalLanguage->AddObserver(&first);  // registered already: no second entry
  EXPECT_EQ(PascalLanguage->ObserverCount(), 2);

  PascalLanguage->SetLanguageMode(dlmDelphi12Win32);  // the current mode
  EXPECT_TRUE(heard.isEmpty());
  PascalLanguage->SetLanguageMode(dlmDelphiXE8Win32);
  EXPECT_EQ(heard, (QStringList{"first", "second"}));
  // The mode also lives in a global atomic, which SetLanguageMode must keep in step.
  EXPECT_EQ(DelphiLanguageMode.load(), dlmDelphiXE8Win32);
}

TEST_F(CodeModelTest, ADestroyedObserverIsNoLongerRegistered) {
  auto owner = std::make_unique<QObject>();
  // Created with plain new because the QObject passed as owner deletes it.
  auto* owned = new TLanguageObserver(owner.get(), PascalLanguage);
  int calls = 0;
  owned->OnChange = [&](TObject*) { ++calls; };
  EXPECT_EQ(PascalLanguage->Observers(0), owned);
  owner.reset();  // the owner frees its observer
  EXPECT_EQ(PascalLanguage->ObserverCount(), 0);
  // If the freed observer were still listed, this change would call into released memory.
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(calls, 0);
}

TEST_F(CodeModelTest, AnObserverMayRemoveOthersWhileItIsTold) {
  TLanguageObserver second(nullptr, nullptr);
  TLanguageObserver first(nullptr, PascalLanguage);
  // Registered after `first` so that `first` is told first. In the other order `second` would have
  // been called before it could be removed.
  second.SetLanguage(PascalLanguage);
  int secondCalls = 0;
  second.OnChange = [&](TObject*) { ++secondCalls; };
  first.OnChange = [&](TObject*) {
    // Removes an observer still waiting for its turn, and then the one being told. The
    // notification must survive its list shrinking and must not call an observer removed in the
    // meantime.
    second.SetLanguage(nullptr);
    first.SetLanguage(nullptr);
  };
  PascalLanguage->SetLanguageMode(dlmDelphi10_4Win32);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(PascalLanguage->ObserverCount(), 0);
}

TEST_F(CodeModelTest, ALanguageFreedBeforeItsObserversLeavesThemUnregistered) {
  // A language of its own, so that freeing it leaves the shared PascalLanguage alone.
  auto language = TPascalLanguage::Create();
  TLanguageObserver observer(nullptr, language.get());
  EXPECT_EQ(language->ObserverCount(), 1);
  language.reset();
  EXPECT_EQ(observer.Language(), nullptr);
  // The observer's destruction must not touch the freed language (the sanitizers watch this).
}

TEST_F(CodeModelTest, AModeChangeUpdatesTheVisibilityWordsOfTheValidator) {
  AddReservedWords({"begin"});
  // The same validator object is asked before and after the change, so the mode must be written
  // into it. "strict" is a visibility word in Delphi 12 mode and an ordinary identifier in Delphi
  // 7 mode.
  auto validator = PascalLanguage->IdentValidator();
  EXPECT_FALSE(validator->IsValidMemberName(ckField, Q("strict")));
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_TRUE(validator->IsValidMemberName(ckField, Q("strict")));
}

// A validator of another kind: the language mode cannot update it.
class TPlainValidator : public TIdentifierValidator {
public:
  bool IsValidSimpleIdent(const QString& Ident) override { return !Ident.isEmpty(); }
};

TEST_F(CodeModelTest, AModeChangeNeedsAPascalValidatorAndChangesNothingWithoutOne) {
  int calls = 0;
  TLanguageObserver observer(nullptr, PascalLanguage);
  observer.OnChange = [&](TObject*) { ++calls; };
  PascalLanguage->SetIdentValidator(std::make_unique<TPlainValidator>());
  // The cast fails before anything is stored: the mode is still Delphi 12 and no observer has been
  // told.
  EXPECT_THROW(PascalLanguage->SetLanguageMode(dlmDelphi7Win32), EInvalidCast);
  EXPECT_EQ(DelphiLanguageMode.load(), dlmDelphi12Win32);
  EXPECT_EQ(calls, 0);
}

TEST_F(CodeModelTest, AReplacedValidatorLivesOnWhileItIsUsed) {
  std::shared_ptr<TIdentifierValidator> inUse = PascalLanguage->IdentValidator();
  auto replacement = std::make_unique<TPascalIdentValidator>();
  // The address is taken before the move, which leaves `replacement` empty.
  TIdentifierValidator* replacementPtr = replacement.get();
  PascalLanguage->SetIdentValidator(std::move(replacement));
  EXPECT_EQ(PascalLanguage->IdentValidator().get(), replacementPtr);
  EXPECT_NE(inUse.get(), replacementPtr);
  EXPECT_TRUE(inUse->IsValidSimpleIdent(Q("StillUsable")));  // not freed under its user
  // A null validator is refused, so callers of IdentValidator can use the result without a check.
  EXPECT_THROW(PascalLanguage->SetIdentValidator(nullptr), EAssertionFailed);
}

TEST_F(CodeModelTest, ValidatorsSwappedOnTheMainThreadAreSafeForAParseOnAnotherThread) {
  // The flags outlive the thread, which uses them by reference: it is joined before they go out of
  // scope.
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
  std::atomic<int> checks{0};
  std::thread parser([&] {
    while (!stop.load()) {
      // Each round takes its own shared pointer, which keeps that validator alive even if the main
      // thread replaces it in the middle of the check.
      std::shared_ptr<TIdentifierValidator> validator = PascalLanguage->IdentValidator();
      if (!validator->IsValidSimpleIdent(QStringLiteral("Ident")) || validator->IsValidSimpleIdent(QString())) {
        // A failure is passed on through a flag and checked on the main thread after the join.
        failed.store(true);
        return;
      }
      checks.fetch_add(1);
    }
  });
  // All swaps may be over before the thread has done ten checks, so the loop below waits for them.
  // It also watches the failure flag, since a thread that has given up would leave it waiting for
  // ever.
  for (int i = 0; i < 200; ++i) PascalLanguage->SetIdentValidator(std::make_unique<TPascalIdentValidator>());
  while (checks.load() < 10 && !failed.load()) std::this_thread::yield();
  // Must come before the join, because the thread leaves its loop only on this flag or on a
  // failure.
  stop.store(true);
  parser.join();
  EXPECT_FALSE(failed.load());
  EXPECT_GE(checks.load(), 10);
}

// A model that counts its destruction.
class TCountedLanguageModel : public TCodeItemModel {
public:
  // Keeps a reference to the counter, so the counter must outlive the model. The test declares it
  // first for that reason.
  explicit TCountedLanguageModel(int& Freed) : FFreed(Freed) {}
  ~TCountedLanguageModel() override { ++FFreed; }

private:
  int& FFreed;
};

TEST_F(CodeModelTest, ShutdownFreesTheRegisteredModelOnce) {
  int freed = 0;
  SetCodeItemModel(std::make_unique<TCountedLanguageModel>(freed));
  // Frees the registered model together with the languages and clears the global pointers, which
  // lets the two calls below find nothing left to free.
  FinalizeSourceLanguages();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(CodeItemModel(), nullptr);
  EXPECT_EQ(PascalLanguage, nullptr);
  EXPECT_EQ(DefaultLanguage, nullptr);
  FreeCodeItemModel();  // the add-in's own shutdown step afterwards frees nothing twice
  FinalizeSourceLanguages();
  EXPECT_EQ(freed, 1);
  // Items cannot find a language while the code model is not started.
  TTestItem item;
  EXPECT_THROW(item.Language(), EAssertionFailed);
}

}  // namespace
