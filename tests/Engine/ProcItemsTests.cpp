/*
 * Exercises the engine's routine items: methods, method implementations and global routines, from
 * the declaration text they write through name clashes, bindings and source positions to the link
 * between a declaration and its body. Many tests walk a table, build a fresh item for each row,
 * apply the row's settings and compare getters, with SCOPED_TRACE naming the row on failure. Two
 * fixtures prepare trees: a class with two overloads and a field for the name checks, and a module
 * whose class method and implementation point at each other. Both own the tree through one
 * unique_ptr and keep raw pointers into it, so those pointers die with the tree in TearDown.
 * Language mode and parameter display are state outside the items and influence the text when it
 * is read.
 */
#include "Engine/ProcItems.h"

#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ParamLists.h"
#include "MembersTestSupport.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

using ProcItemsTest = MembersTest;

// --- declaration texts ------------------------------------------------------------------------

struct TDeclCase {
  const char* Title;
  // Runs on a fresh method named Foo. Whatever it leaves alone keeps its default, which is why an
  // empty setup gives a plain procedure.
  std::function<void(TMethodItem&)> Setup;
  const char* Expected;
};

// The expected texts pin the order of the directives as well as their wording: one binding kind,
// abstract, comes out as the two words virtual and abstract.
TEST_F(ProcItemsTest, MethodDeclarationsAreWrittenFromTheItemsParts) {
  const TDeclCase cases[] = {
      {"plain procedure", [](TMethodItem&) {}, "procedure Foo;"},
      {"function",
       [](TMethodItem& M) {
         M.SetMethodKind(mkFunction);
         M.SetParameters(Q("A: Integer"));
         // For a function the data name is the result type and goes after the colon.
         M.SetDataName(Q("Integer"));
       },
       "function Foo(A: Integer): Integer;"},
      {"class method, static",
       [](TMethodItem& M) {
         M.SetIsClassMethod(true);
         M.SetDirective(pdStatic, true);
       },
       "class procedure Foo; static;"},
      {"abstract virtual",
       [](TMethodItem& M) { M.SetBindingKind(bkAbstract); }, "procedure Foo; virtual; abstract;"},
      {"constructor override",
       [](TMethodItem& M) {
         M.SetMethodKind(mkConstructor);
         M.SetParameters(Q("AOwner: TComponent"));
         M.SetBindingKind(bkOverride);
       },
       "constructor Foo(AOwner: TComponent); override;"},
      {"message method writes its data type text",
       [](TMethodItem& M) {
         M.SetParameters(Q("var Msg: TWMPaint"));
         // Here the same property holds the message identifier, so a procedure can carry a data
         // name without gaining a result type in its head.
         M.SetDataName(Q("WM_PAINT"));
         M.SetBindingKind(bkMessage);
       },
       "procedure Foo(var Msg: TWMPaint); message WM_PAINT;"},
      {"reintroduce, overload, virtual, calling convention",
       [](TMethodItem& M) {
         M.SetDirective(pdReintroduce, true);
         M.SetIsOverload(true);
         M.SetBindingKind(bkVirtual);
         M.SetCallConvention(ccStdCall);
       },
       "procedure Foo; reintroduce; overload; virtual; stdcall;"},
      {"external and dispid",
       [](TMethodItem& M) {
         M.SetDirective(pdExternal, true);
         M.SetExternalSpec(Q("'lib.dll'"));
         M.SetDispID(Q("12"));
       },
       "procedure Foo; external 'lib.dll'; dispid 12;"},
      {"final, inline and hints",
       [](TMethodItem& M) {
         // The sealed directive is spelled final when it is written for a method.
         M.SetDirective(pdSealed, true);
         M.SetDirective(pdInline, true);
         // Hints follow the directives, and the deprecated text stays directly behind its own
         // hint, ahead of platform.
         M.SetHintDirectives({hdDeprecated, hdPlatform});
         M.SetDeprecatedInfo(Q("'use Bar'"));
       },
       "procedure Foo; final; inline; deprecated 'use Bar'; platform;"},
      {"class operator",
       [](TMethodItem& M) {
         M.SetIsClassMethod(true);
         M.SetMethodKind(mkOperator);
         M.SetParameters(Q("A, B: TVec"));
         M.SetDataName(Q("TVec"));
       },
       "class operator Foo(A, B: TVec): TVec;"},
  };
  for (const TDeclCase& c : cases) {
    SCOPED_TRACE(c.Title);
    auto method = Make<TMethodItem>("Foo");
    c.Setup(*method);
    EXPECT_EQ(method->Declaration(), Q(c.Expected));
  }
}

// The overload and virtual settings are made on purpose: they must not show, because the text of
// an implementation consists of the head alone, with the class path in front of the routine's
// name.
TEST_F(ProcItemsTest, AnImplementationIsWrittenWithItsClassAndWithoutDirectives) {
  auto impl = Make<TMethodImplItem>("Bar");
  impl->SetBaseClass(Q("TOuter.TFoo"));
  impl->SetMethodKind(mkFunction);
  impl->SetParameters(Q("A: Integer"));
  impl->SetDataName(Q("string"));
  impl->SetIsOverload(true);
  impl->SetBindingKind(bkVirtual);
  EXPECT_EQ(impl->Declaration(), "function TOuter.TFoo.Bar(A: Integer): string;");
}

TEST_F(ProcItemsTest, GlobalRoutineDeclarationsFollowTheLanguageMode) {
  auto proc = Make<TProcData>("Foo");
  proc->SetMethodKind(mkFunction);
  proc->SetDataName(Q("Integer"));
  proc->SetIsOverload(true);
  proc->SetCallConvention(ccStdCall);
  proc->SetDirective(pdInline, true);
  proc->SetDirective(pdForward, true);
  EXPECT_EQ(proc->Declaration(), "function Foo: Integer; overload; stdcall; inline; forward;");

  // The calls come in the order external, delayed, inline, yet inline is written first and delayed
  // sits inside the external clause with no semicolon before it. The text follows the writer's
  // order, not that of the setters.
  auto ext = Make<TProcData>("Ext");
  ext->SetDirective(pdExternal, true);
  ext->SetDirective(pdDelayed, true);
  ext->SetDirective(pdInline, true);
  ext->SetExternalSpec(Q("'k.dll'"));
  EXPECT_EQ(ext->Declaration(), "procedure Ext; inline; external 'k.dll' delayed;");
  // No setter runs between the two expectations. The mode is consulted whenever the text is built,
  // so the same item loses inline and delayed at once.
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(ext->Declaration(), "procedure Ext; external 'k.dll';");
}

TEST_F(ProcItemsTest, DelphiSevenModeDropsStaticFinalInlineAndExperimental) {
  auto method = Make<TMethodItem>("Foo");
  method->SetDirectives({pdStatic, pdSealed, pdInline});
  // Of the two hints only library survives the mode change, so hints are filtered one by one
  // rather than dropped as a group.
  method->SetHintDirectives({hdExperimental, hdLibrary});
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(method->Declaration(), "procedure Foo; library;");
}

// --- list descriptions ----------------------------------------------------------------------------

TEST_F(ProcItemsTest, ListDescriptions) {
  struct TCase {
    const char* Parameters;
    TMethodKind Kind;
    const char* DataName;
    bool ShowParams;
    const char* Expected;
  };
  // An empty parameter list appears as a blank between the parentheses, a hidden one as three
  // dots. The result type depends on the kind as well as on the data name: the last row has
  // Integer as its data name but is a procedure, so no type is shown.
  const TCase cases[] = {
      {"", mkProcedure, "", true, "Foo( );"},
      {"A: Integer", mkFunction, "Integer", true, "Foo(A: Integer): Integer;"},
      {"A: Integer", mkFunction, "Integer", false, "Foo(...): Integer;"},
      {"", mkFunction, "", true, "Foo( );"},
      {"", mkProcedure, "Integer", true, "Foo( );"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    auto method = Make<TMethodItem>("Foo");
    method->SetParameters(Q(c.Parameters));
    method->SetMethodKind(c.Kind);
    method->SetDataName(Q(c.DataName));
    // Must be set before the description is read, since the flag is not part of the item.
    DisplayProcParams = c.ShowParams;
    EXPECT_EQ(method->ListDescription(), Q(c.Expected));
  }
  // The flag outlives the test, so it goes back to true for those that run later in the same
  // process. EXPECT_EQ does not leave the function, so this line is reached even after a failed
  // row.
  DisplayProcParams = true;
}

// --- duplicate names ------------------------------------------------------------------------------

// A class TFoo with the overloads Foo(A: Integer) and Foo(S: string) and a field Bar.
class ProcNameSpace : public ProcItemsTest {
protected:
  void SetUp() override {
    ProcItemsTest::SetUp();
    Class = Make<TClassItem>("TFoo");
    FooInt = AddMethod("Foo", "A: Integer", true);
    FooStr = AddMethod("Foo", "S: string", true);
    Bar = Add<TFieldItem>(Class.get(), "Bar");
  }
  void TearDown() override {
    // Frees the class together with the methods and the field below it while the base fixture is
    // still set up. FooInt, FooStr and Bar must not be used after this.
    Class.reset();
    ProcItemsTest::TearDown();
  }
  TMethodItem* AddMethod(const char* Name, const char* Params, bool Overload) {
    TMethodItem* m = Add<TMethodItem>(Class.get(), Name);
    m->SetParameters(Q(Params));
    m->SetIsOverload(Overload);
    return m;
  }
  // A routine that is not in the class yet but belongs to it.
  std::unique_ptr<TMethodItem> NewRoutine(const char* Name, const char* Params, bool Overload) {
    auto m = Make<TMethodItem>(Name);
    m->SetParameters(Q(Params));
    m->SetIsOverload(Overload);
    // The link only runs upward. The caller's unique_ptr owns the routine, and as a local of the
    // test body it is gone before TearDown frees the class.
    m->SetParentRef(Class.get());
    return m;
  }

  // Owns the three items below, which are plain pointers into its children.
  std::unique_ptr<TClassItem> Class;
  TMethodItem* FooInt = nullptr;
  TMethodItem* FooStr = nullptr;
  TFieldItem* Bar = nullptr;
};

TEST_F(ProcNameSpace, NameLookupGradesWhatItFinds) {
  struct TCase {
    const char* Name;
    const char* Params;
    bool Overload;
    TProcNameStatus Expected;
    bool Accepted;
  };
  // Foo(X: Integer) clashes with Foo(A: Integer) although the parameter names differ, because
  // signatures compare types. Double matches neither existing overload, so the new routine's own
  // overload flag decides: set, the finding is an acceptable overload; not set, it is refused. Bar
  // is a field, and there the flag does not help. FOO shows that names match regardless of case.
  const TCase cases[] = {
      {"Foo", "X: Integer", true, prnDuplicateSignature, false},
      {"Foo", "D: Double", false, prnDuplicateNonOverload, false},
      {"Foo", "D: Double", true, prnDuplicateOverload, true},
      {"FOO", "D: Double", true, prnDuplicateOverload, true},
      {"Bar", "", true, prnDuplicate, false},
      {"Baz", "", false, prnUnique, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + "(" + c.Params + ")");
    auto routine = NewRoutine(c.Name, c.Params, c.Overload);
    EXPECT_EQ(routine->GetNameStatus(Class.get(), Q(c.Name)), c.Expected);
    EXPECT_EQ(routine->IsNameAcceptedInNameSpace(Class.get()), c.Accepted);
  }
  // Without a name space there is nothing to clash with, so a null pointer gives the unique
  // status.
  EXPECT_EQ(NewRoutine("Foo", "", false)->GetNameStatus(nullptr, Q("Foo")), prnUnique);
  // A routine that is in the name space already is no duplicate of itself.
  EXPECT_EQ(FooInt->GetNameStatus(Class.get(), Q("Foo")), prnDuplicateOverload);
  EXPECT_TRUE(FooInt->IsNameAcceptedInNameSpace(Class.get()));
}

TEST_F(ProcNameSpace, ImplementationsLinkedToADeclarationDoNotCount) {
  // This one is a real child of the class, so the lookup meets it. The declaration made below is
  // held by the test alone and cannot be what is found.
  auto impl = TCodeItem::NewChild<TMethodImplItem>(Class.get());
  impl->SetName(Q("Qux"));
  auto decl = NewRoutine("Qux", "", false);
  // The link makes the lookup pass over the implementation, as it belongs to a routine that is
  // already declared.
  impl->SetDecl(decl.get());
  EXPECT_EQ(NewRoutine("Qux", "", false)->GetNameStatus(Class.get(), Q("Qux")), prnUnique);
  decl.reset();  // the link goes with its target: the implementation counts again
  EXPECT_EQ(impl->Decl(), nullptr);
  // Both routines have no parameters, so their signatures are equal and the finding is the
  // stricter one, not a plain duplicate.
  EXPECT_EQ(NewRoutine("Qux", "", false)->GetNameStatus(Class.get(), Q("Qux")), prnDuplicateSignature);
}

// Bar is the field's name, which the lookup test above shows to be refused for a procedure.
// Changing the kind to operator is enough to lift that refusal.
TEST_F(ProcNameSpace, AnOperatorIsAlwaysAccepted) {
  auto op = NewRoutine("Bar", "", false);
  op->SetMethodKind(mkOperator);
  EXPECT_TRUE(op->IsNameAcceptedInNameSpace(Class.get()));
}

TEST_F(ProcNameSpace, RenamingAsksTheQuestionThatFitsTheFinding) {
  struct TCase {
    const char* Params;
    bool Overload;
    TMethodKind Kind;
    const char* Question;
  };
  // The first three rows lead to the overload, non-overload and signature findings. The fourth
  // differs from the third only in the kind, which selects a separate wording for operators.
  const TCase cases[] = {
      {"D: Double", true, mkProcedure, "An overloaded procedure named Foo already exists. Continue?"},
      {"D: Double", false, mkProcedure, "A non-overloaded procedure named Foo already exists. Continue?"},
      {"X: Integer", true, mkProcedure,
       "A procedure named Foo with identical parameter signature already exists. Continue?"},
      {"X: Integer", true, mkOperator,
       "An operator Foo with identical parameter signature already exists. Continue?"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Question);
    auto routine = NewRoutine("Old", c.Params, c.Overload);
    routine->SetMethodKind(c.Kind);
    {
      // Answers yes and keeps the questions asked. The inner block ends this recorder before the
      // one that answers no is created, so only one is in place at a time.
      TConfirmRecorder yes(true);
      EXPECT_NO_THROW(routine->CheckNewName(Q("Old"), Q("Foo")));
      EXPECT_EQ(yes.Questions, QStringList{Q(c.Question)});
    }
    TConfirmRecorder no(false);
    // A refusal ends the rename with EAbort, which callers can tell from the EKvToolsException
    // raised for a name that cannot be used at all.
    EXPECT_THROW(routine->CheckNewName(Q("Old"), Q("Foo")), EAbort);
  }
}

TEST_F(ProcNameSpace, WithoutAnyoneToAnswerTheRenameGoesOn) {
  // This is the non-overload clash from the second row of the previous test. With no recorder in
  // place nobody can refuse, and the finding alone does not stop the rename.
  auto routine = NewRoutine("Old", "D: Double", false);
  EXPECT_NO_THROW(routine->CheckNewName(Q("Old"), Q("Foo")));
}

TEST_F(ProcNameSpace, ANameTakenByAnotherKindOfItemRaisesWithoutAsking) {
  // Would agree to any question, so an exception here cannot come from a refusal.
  TConfirmRecorder recorder(true);
  try {
    FooInt->CheckNewName(Q("Foo"), Q("bar"));
    // Needed because a call that returns normally would otherwise skip the catch block and let the
    // test go on without checking the message.
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    // The message quotes the name as it was requested, in lower case, and not as the field Bar
    // spells it.
    EXPECT_EQ(E.Message(), "\"bar\" already exists");
  }
  EXPECT_TRUE(recorder.Questions.isEmpty());
}

TEST_F(ProcNameSpace, RenamingToTheSameNameInOtherCaseAsksNothing) {
  // Answers no, so a question would both be recorded and turn into EAbort. Without the rule that
  // Foo and FOO are the same name, the check would find the overload FooStr and ask about it.
  TConfirmRecorder recorder(false);
  EXPECT_NO_THROW(FooInt->CheckNewName(Q("Foo"), Q("FOO")));
  EXPECT_TRUE(recorder.Questions.isEmpty());
}

TEST_F(ProcNameSpace, AnInvalidNameFailsBeforeTheDuplicateCheck) {
  TConfirmRecorder recorder(true);
  // The names include one with a leading digit and one that is a word of the language. A failed
  // check of the name itself raises the error exception and leaves the recorder without a
  // question.
  for (const char* name : {"1Foo", "private", ""}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(FooInt->CheckNewName(Q("Foo"), Q(name)), EKvToolsException);
  }
  EXPECT_TRUE(recorder.Questions.isEmpty());
}

// Notes each finding as text and does not call the base class, so nothing is asked, nothing is
// thrown and the check carries on.
class TRecordingHandler : public TMethodDuplicateHandler {
public:
  void HandleDuplicate(const TProcItem* Proc, const QString& OldName, TProcNameStatus Status,
                       const QString& NewName) override {
    // The status is written as its number, which ties the expected text to the order of the
    // enumeration.
    Calls << Format(u"%s:%s>%s=%d", {Proc->Name(), OldName, NewName, int(Status)});
  }
  QStringList Calls;
};

TEST_F(ProcNameSpace, AnEditorsHandlerHearsOfTheFinding) {
  auto routine = NewRoutine("Old", "D: Double", true);
  TRecordingHandler handler;
  routine->CheckNewMethodName(Q("Old"), Q("Foo"), &handler);
  routine->CheckNewMethodName(Q("Old"), Q("Unused"), &handler);
  // Only the first call is reported. Its trailing 1 is the value of prnDuplicateOverload, while
  // the name Unused is free and does not reach the handler. The first part shows that the routine
  // still carries its old name while the handler runs.
  EXPECT_EQ(handler.Calls, QStringList{Q("Old:Old>Foo=1")});
  // A null handler is a programming error here and fails as an assertion, even though an overload
  // is a finding that could be accepted.
  EXPECT_THROW(routine->CheckMethodDuplicates(Q("Old"), Q("Foo"), nullptr), EAssertionFailed);
}

TEST_F(ProcItemsTest, TheBaseHandlerRefusesAStatusOutsideItsTable) {
  auto routine = Make<TMethodItem>("Foo");
  TMethodDuplicateHandler handler;
  // The unique status is part of what the base handler knows and passes without an exception; the
  // destructor status is not, and trips the assertion.
  EXPECT_NO_THROW(handler.HandleDuplicate(routine.get(), Q("A"), prnUnique, Q("Foo")));
  EXPECT_THROW(handler.HandleDuplicate(routine.get(), Q("A"), prnDuplicateDestructor, Q("Foo")), EAssertionFailed);
}

TEST_F(ProcNameSpace, OverloadsSortBySignature) {
  EXPECT_EQ(FooInt->CompareName(FooInt), 0);
  const int order = FooInt->CompareName(FooStr);
  EXPECT_NE(order, 0);
  // Checks that swapping the operands flips the sign, without fixing which of the two overloads
  // comes first.
  EXPECT_EQ(FooStr->CompareName(FooInt) > 0, order < 0);
  // The name is compared before the signature, so Bar sorts ahead of Foo.
  EXPECT_LT(Bar->CompareName(FooInt), 0);
  auto same = NewRoutine("FOO", "B: Integer", true);
  // Equal in spite of FOO against Foo and B against A: neither the case of the name nor the names
  // of the parameters take part in the order.
  EXPECT_EQ(same->CompareName(FooInt), 0);
}

// --- bindings and signatures ----------------------------------------------------------------------

TEST_F(ProcItemsTest, BindingAndAbstractWorkTogether) {
  struct TCase {
    const char* Title;
    std::function<void(TMethodItem&)> Setup;
    TBindingKind Binding;
    bool Abstract;
  };
  // Abstract is a flag beside the binding. Setting the binding to bkAbstract stores virtual plus
  // the flag. Virtual, dynamic and override can carry it, static and message cannot, so the later
  // call wins: SetIsAbstract on a message method turns it virtual, while bkMessage on an abstract
  // one clears the flag. Where virtual and override are both set, the binding reads as override.
  const TCase cases[] = {
      {"abstract reads virtual", [](TMethodItem& M) { M.SetBindingKind(bkAbstract); }, bkVirtual, true},
      {"abstract makes a static method virtual", [](TMethodItem& M) { M.SetIsAbstract(true); }, bkVirtual, true},
      {"abstract makes a message method virtual",
       [](TMethodItem& M) {
         M.SetBindingKind(bkMessage);
         M.SetIsAbstract(true);
       },
       bkVirtual, true},
      {"abstract keeps an override",
       [](TMethodItem& M) {
         M.SetBindingKind(bkOverride);
         M.SetIsAbstract(true);
       },
       bkOverride, true},
      {"message clears abstract",
       [](TMethodItem& M) {
         M.SetBindingKind(bkAbstract);
         M.SetBindingKind(bkMessage);
       },
       bkMessage, false},
      {"static clears abstract",
       [](TMethodItem& M) {
         M.SetBindingKind(bkAbstract);
         M.SetBindingKind(bkStatic);
       },
       bkStatic, false},
      {"dynamic keeps abstract",
       [](TMethodItem& M) {
         M.SetBindingKind(bkAbstract);
         M.SetBindingKind(bkDynamic);
       },
       bkDynamic, true},
      {"clearing abstract keeps the binding",
       [](TMethodItem& M) {
         M.SetBindingKind(bkAbstract);
         M.SetIsAbstract(false);
       },
       bkVirtual, false},
      {"override wins over virtual", [](TMethodItem& M) { M.SetDirectives({pdVirtual, pdOverride}); }, bkOverride,
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    auto method = Make<TMethodItem>("Foo");
    c.Setup(*method);
    EXPECT_EQ(method->BindingKind(), c.Binding);
    EXPECT_EQ(method->IsAbstract(), c.Abstract);
  }
}

TEST_F(ProcItemsTest, DirectivesOutsideTheSetAreIgnored) {
  auto method = Make<TMethodItem>("Foo");
  // A number beyond what the set of directives covers. Setting it must leave the set empty, and
  // asking for it must answer false.
  const auto outside = static_cast<TMethodDirective>(40);
  method->SetDirective(outside, true);
  EXPECT_FALSE(method->Directive(outside));
  EXPECT_TRUE(method->Directives().IsEmpty());
}

TEST_F(ProcItemsTest, MethodSignaturesTellClassMethodsAndOperatorResults) {
  auto method = Make<TMethodItem>("Foo");
  method->SetParameters(Q("A: Integer"));
  const QString plain = method->MethodSignature();
  // Without a class flag or operator kind the two signatures are the same text, so the prefix
  // below is the whole difference a class method makes.
  EXPECT_EQ(plain, method->ParamSignature());
  method->SetIsClassMethod(true);
  EXPECT_EQ(method->MethodSignature(), "class|" + plain);

  auto toInt = Make<TMethodItem>("Implicit");
  toInt->SetMethodKind(mkOperator);
  toInt->SetParameters(Q("A: TFoo"));
  toInt->SetDataName(Q("Integer"));
  auto toStr = Make<TMethodItem>("Implicit");
  // Takes over the kind and the parameters, which leaves the result type as the only thing that
  // differs between the two operators.
  toStr->AssignDeclaration(toInt.get());
  toStr->SetDataName(Q("string"));
  EXPECT_EQ(toInt->ParamSignature(), toStr->ParamSignature());
  // Conversion operators may differ in nothing but their result, so the result type has to be part
  // of an operator's method signature although the parameter signature leaves it out.
  EXPECT_NE(toInt->MethodSignature(), toStr->MethodSignature());
}

TEST_F(ProcItemsTest, FlattenedKindsAndTheMostSevereStatus) {
  // Procedure and function fall together as mkMethod, while constructor and operator keep their
  // own kind.
  EXPECT_EQ(FlattenMethodKind(mkProcedure), mkMethod);
  EXPECT_EQ(FlattenMethodKind(mkFunction), mkMethod);
  EXPECT_EQ(FlattenMethodKind(mkConstructor), mkConstructor);
  EXPECT_EQ(FlattenMethodKind(mkOperator), mkOperator);
  EXPECT_EQ(ProcNameStatesToStatus({}), prnUnique);
  // A set of findings is reduced to the gravest one: an equal signature outranks an overload, and
  // a destructor clash outranks a plain duplicate.
  EXPECT_EQ(ProcNameStatesToStatus({prnDuplicateOverload, prnDuplicateSignature}), prnDuplicateSignature);
  EXPECT_EQ(ProcNameStatesToStatus({prnDuplicateDestructor, prnDuplicate}), prnDuplicateDestructor);
}

// --- positions --------------------------------------------------------------------------------------

TEST_F(ProcItemsTest, RoutinesWithoutABodyOfTheirOwnHaveValidPositions) {
  struct TCase {
    const char* Title;
    std::function<void(TProcItem&)> Setup;
    bool Valid;
  };
  // A routine with a body needs both its begin and its body end position. External, forward and
  // abstract routines have no body here, so the head is enough for them, but the last row shows
  // that they are not excused from having a valid head.
  const TCase cases[] = {
      {"body without positions", [](TProcItem&) {}, false},
      {"body with positions",
       [](TProcItem& P) {
         P.SetBeginPos(1);
         P.SetBodyEndPos(4);
       },
       true},
      {"only the begin position", [](TProcItem& P) { P.SetBeginPos(1); }, false},
      {"external", [](TProcItem& P) { P.SetDirective(pdExternal, true); }, true},
      {"forward", [](TProcItem& P) { P.SetDirective(pdForward, true); }, true},
      {"abstract", [](TProcItem& P) { P.SetDirective(pdAbstract, true); }, true},
      {"head without positions",
       [](TProcItem& P) {
         P.SetDirective(pdExternal, true);
         P.SetHeaderEndPos(0);
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    auto proc = Make<TProcData>("Foo");
    // The common positions come before the row's setup so that a row can take one away again, as
    // the last one does with the header end.
    proc->SetItemStartPos(1);
    proc->SetHeaderEndPos(10);
    proc->SetEndPos(4);
    c.Setup(*proc);
    EXPECT_EQ(proc->ValidPositions(), c.Valid);
  }
  auto method = Make<TMethodItem>("Decl");
  method->SetItemStartPos(1);
  method->SetHeaderEndPos(10);
  method->SetEndPos(10);
  EXPECT_TRUE(method->ValidPositions());
  auto impl = Make<TMethodImplItem>("Impl");
  impl->SetItemStartPos(1);
  impl->SetHeaderEndPos(10);
  impl->SetEndPos(10);
  // The same positions that satisfy a method declaration are not enough for an implementation,
  // which is expected to have a body.
  EXPECT_FALSE(impl->ValidPositions());
  // Once it refers to another routine for its body, the implementation is judged by its head
  // alone.
  impl->SetImpl(method.get());
  EXPECT_TRUE(impl->ValidPositions());
}

TEST_F(ProcItemsTest, BodyLinesAreNeverAboveTheHead) {
  auto proc = Make<TProcData>("Foo");
  proc->SetLineNr(10);
  proc->SetHeaderEndLine(11);
  // No begin or body end line is set yet, so both getters fall back to the line where the head
  // ends, 11, and not to the first line, 10.
  EXPECT_EQ(proc->BeginLine(), 11);
  EXPECT_EQ(proc->BodyEndLine(), 11);
  proc->SetBeginLine(12);
  proc->SetBodyEndLine(20);
  proc->SetEndLine(14);
  EXPECT_EQ(proc->BeginLine(), 12);
  EXPECT_EQ(proc->BodyEndLine(), 20);
  // The end line was set to 14, but the body runs to 20, and the getter reports the later of the
  // two.
  EXPECT_EQ(proc->EndLine(), 20);
}

TEST_F(ProcItemsTest, BodyLinesShiftWithTheSourceExceptForTheRewrittenRoutine) {
  auto outer = Make<TProcData>("Outer");
  TProcData* nested = Add<TProcData>(outer.get(), "Nested");
  // The casts give both elements one pointer type, which the braced list needs. Both routines get
  // identical lines so that their different treatment below shows clearly.
  for (TProcItem* p : {static_cast<TProcItem*>(outer.get()), static_cast<TProcItem*>(nested)}) {
    p->SetLineNr(10);
    p->SetBeginLine(12);
    p->SetBodyEndLine(20);
  }
  // The first argument is the routine being rewritten, whose own lines must stay. The call still
  // reaches the nested routine: 12 becomes 15 and 20 becomes 23, while its first line, 10, lies
  // above the insertion and is kept.
  outer->CodeLinesInserted(outer.get(), 12, 3);
  EXPECT_EQ(outer->BeginLineValue(), 12);
  EXPECT_EQ(outer->BodyEndLineValue(), 20);
  EXPECT_EQ(nested->LineNr(), 10);
  EXPECT_EQ(nested->BeginLineValue(), 15);
  EXPECT_EQ(nested->BodyEndLineValue(), 23);

  outer->CodeLinesDeleted(nullptr, 11, 2);
  EXPECT_EQ(outer->BeginLineValue(), 10);
  EXPECT_EQ(outer->BodyEndLineValue(), 18);
  EXPECT_EQ(nested->BeginLineValue(), 13);
  EXPECT_EQ(nested->BodyEndLineValue(), 21);
  EXPECT_EQ(nested->LineNr(), 10);
}

// The body lines and columns read back as they were set: near the begin line or far from it,
// columns inside and outside what the item keeps in its own fields, in either order, while the
// begin line moves, lines are shifted or the routine is copied.
TEST_F(ProcItemsTest, BodyPositionsKeepEveryValue) {
  const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
  struct TCase {
    int BeginLine;
    int BodyEndLine;
    int BeginPos;
    int BodyEndPos;
  };
  // The rows probe a body end line held as a small distance from the begin line: 32767 still fits,
  // 32768 does not, and -32768 is taken by the mark, so that value has to be kept another way. In
  // the last two rows the distance between the extremes does not fit an int at all, so a plain
  // subtraction would overflow.
  const TCase cases[] = {
      {0, 0, 0, 0},           // unset
      {12, 20, 1, 4},         // near
      {-1, -1, -1, -3},       // cleared lines, columns below the origin's range
      {12, 12 + 32767, 254, 255},  // the last distance and column that fit, and one past it
      {12, 12 - 32767, 253, 127},
      {12, 12 + 32768, 5000, 0},  // one line past what fits
      {12, 12 - 32768, 2, 1},    // the mark's own distance
      {big, small, big, small},
      {small, big, small, big},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.BeginLine << " " << c.BodyEndLine << " " << c.BeginPos << " " << c.BodyEndPos);
    // The lines are parameters because the begin line changes during the test, while the columns
    // come from the row. The Value getters are used since BeginLine and BodyEndLine may answer
    // with the head's line instead.
    const auto expectBody = [&c](const TProcItem& P, int BeginLine, int BodyEndLine) {
      EXPECT_EQ(P.BeginLineValue(), BeginLine);
      EXPECT_EQ(P.BodyEndLineValue(), BodyEndLine);
      EXPECT_EQ(P.BeginPos(), c.BeginPos);
      EXPECT_EQ(P.BodyEndPos(), c.BodyEndPos);
    };
    // The begin line first, as the parser sets them, and the other way round.
    auto first = Make<TProcData>("First");
    first->SetBeginLine(c.BeginLine);
    first->SetBeginPos(c.BeginPos);
    first->SetBodyEndLine(c.BodyEndLine);
    first->SetBodyEndPos(c.BodyEndPos);
    expectBody(*first, c.BeginLine, c.BodyEndLine);
    auto last = Make<TMethodItem>("Last");
    // Reverse order, and on a method instead of a global routine: the body end line arrives before
    // the begin line it may later be measured from.
    last->SetBodyEndPos(c.BodyEndPos);
    last->SetBodyEndLine(c.BodyEndLine);
    last->SetBeginPos(c.BeginPos);
    last->SetBeginLine(c.BeginLine);
    expectBody(*last, c.BeginLine, c.BodyEndLine);
    // Moving the begin line leaves the body end line where it is.
    last->SetBeginLineValue(c.BeginLine == big ? 0 : big);
    expectBody(*last, c.BeginLine == big ? 0 : big, c.BodyEndLine);

    // A copy takes the begin line as it counts and keeps its own body end.
    auto copy = Make<TProcData>("Copy");
    // A value that no row uses, so a body end taken over from the source would be noticed.
    copy->SetBodyEndLine(7);
    copy->Assign(first.get());
    EXPECT_EQ(copy->BeginLineValue(), first->BeginLine());
    EXPECT_EQ(copy->BodyEndLineValue(), 7);
  }

  // Shifting moves a body end line far from the begin line as it moves a near one.
  auto proc = Make<TProcData>("Long");
  proc->SetBeginLine(100);
  // A distance of 40000 is beyond the 32767 that fits, so the shifts below work on the form used
  // for far lines.
  proc->SetBodyEndLine(100 + 40000);
  // The insertion at 200 lies between the two lines, so only the body end moves, from 40100 to
  // 40103.
  proc->CodeLinesInserted(nullptr, 200, 3);
  EXPECT_EQ(proc->BeginLineValue(), 100);
  EXPECT_EQ(proc->BodyEndLineValue(), 40103);
  proc->CodeLinesDeleted(nullptr, 50, 10);
  EXPECT_EQ(proc->BeginLineValue(), 90);
  EXPECT_EQ(proc->BodyEndLineValue(), 40093);
  proc->CodeLinesInserted(nullptr, 0, 3);
  // After the insertion at 0 the lines are 93 and 40096. The deletion simply subtracts, with no
  // lower limit, and leaves -39907 and 96.
  proc->CodeLinesDeleted(nullptr, 0, 40000);
  EXPECT_EQ(proc->BeginLineValue(), 90 + 3 - 40000);
  EXPECT_EQ(proc->BodyEndLineValue(), 40096 - 40000);
}

// A member's dispatch identifier and property live beside the item's other rare fields: they
// stay when the item is placed, gains and loses its other extras, and go with the property.
TEST_F(ProcItemsTest, AMembersRareFieldsStayWithItsOtherExtras) {
  auto prop = Make<TPropertyItem>("Prop");
  auto field = Make<TFieldItem>("FProp");
  auto method = Make<TMethodItem>("GetProp");
  for (TMemberItem* member : {static_cast<TMemberItem*>(field.get()), static_cast<TMemberItem*>(method.get())}) {
    SCOPED_TRACE(member->Name().toStdString());
    EXPECT_EQ(member->PropRef(), nullptr);
    EXPECT_EQ(member->DispID(), QString());
    member->SetPrologLine(4997);  // in the extras until the item is placed
    member->SetDispID(Q("12"));
    member->SetPropRef(prop.get());
    // Placing the item changes where the prolog line is kept, which must alter neither its value
    // nor the identifier and property set before.
    member->SetLineNr(5000);
    member->SetOneLiner(Q("{ one }"));
    // Clearing the one-liner removes one extra; the others still in use must not go with it.
    member->SetOneLiner(QString());
    EXPECT_EQ(member->PrologLine(), 4997);
    EXPECT_EQ(member->DispID(), "12");
    EXPECT_EQ(member->PropRef(), prop.get());
    EXPECT_TRUE(member->IsAccessMember());
  }
  auto copy = Make<TFieldItem>("Copy");
  copy->AssignDeclaration(field.get());
  EXPECT_EQ(copy->DispID(), "12");
  // Freeing the property clears the references in both members, so neither is left with a dangling
  // pointer. The dispatch identifier does not depend on the property and stays.
  prop.reset();
  EXPECT_EQ(field->PropRef(), nullptr);
  EXPECT_EQ(method->PropRef(), nullptr);
  EXPECT_EQ(method->DispID(), "12");
  method->SetDispID(QString());
  EXPECT_EQ(method->DispID(), QString());
}

TEST_F(ProcItemsTest, LocalAnalysisIsMarkedByBlockInfo) {
  auto proc = Make<TProcData>("Foo");
  EXPECT_FALSE(proc->LocalAnalyzed());
  proc->SetLocalAnalyzed(true);
  // An assertion that ends the test, because the lines below use the block info without checking
  // again.
  ASSERT_TRUE(proc->HasBlockInfo());
  EXPECT_EQ(proc->BlockInfo().StartLine, 1);
  proc->BlockInfo().StartLine = 7;
  // Marking a routine that is already marked must keep its block info: the 7 would read 1 if a new
  // one were created.
  proc->SetLocalAnalyzed(true);
  EXPECT_EQ(proc->BlockInfo().StartLine, 7);
  // There is no separate flag to keep in step: clearing the mark discards the block info, along
  // with the start line stored in it.
  proc->SetLocalAnalyzed(false);
  EXPECT_FALSE(proc->HasBlockInfo());
}

// --- declaration and implementation ----------------------------------------------------------------

// Module
//   TFoo (class)
//     Run (method declaration)
//   TFoo.Run (method implementation)
class LinkedRoutines : public ProcItemsTest {
protected:
  void SetUp() override {
    ProcItemsTest::SetUp();
    Module = TCodeItem::NewItem<TTestItem>(ckModule, Q("Unit1"));
    Class = Add<TClassItem>(Module.get(), "TFoo");
    Decl = Add<TMethodItem>(Class, "Run");
    Impl = Add<TMethodImplItem>(Module.get(), "Run");
    Impl->SetBaseClass(Q("TFoo"));
    // Each direction has its own setter and is set here separately, so tests can change one link
    // without the other.
    Decl->SetImpl(Impl);
    Impl->SetDecl(Decl);
  }
  void TearDown() override {
    // Frees the whole tree. The class, the declaration and the implementation are pointers into it
    // and end with it.
    Module.reset();
    ProcItemsTest::TearDown();
  }
  std::unique_ptr<TTestItem> Module;
  TClassItem* Class = nullptr;
  TMethodItem* Decl = nullptr;
  TMethodImplItem* Impl = nullptr;
};

TEST_F(LinkedRoutines, FreeingEitherSideClearsTheOthersLink) {
  Module->DeleteChild(Impl);
  EXPECT_EQ(Decl->Impl(), nullptr);
  // With no implementation left, the declaration answers with itself, so callers get a routine and
  // not null.
  EXPECT_EQ(Decl->GetProcImpl(), Decl);

  // Lives outside the module, so it survives the deletion of the class and can be asked about its
  // lost declaration.
  auto impl = Make<TMethodImplItem>("Run");
  Decl->SetImpl(impl.get());
  impl->SetDecl(Decl);
  // Takes the declaration below the class with it. Class and Decl are dangling from here on.
  Module->DeleteChild(Class);
  EXPECT_EQ(impl->Decl(), nullptr);
  EXPECT_EQ(impl->GetProcDecl(), impl.get());
}

TEST_F(LinkedRoutines, ACopySharesThePartnersAndLosesThemWithThem) {
  Decl->SetLineNr(3);
  Decl->SetHeaderEndLine(4);
  auto copy = Make<TMethodItem>("");
  copy->Assign(Decl);
  EXPECT_EQ(copy->Name(), "Run");
  EXPECT_EQ(copy->Impl(), Impl);
  EXPECT_EQ(copy->BeginLineValue(), 4);  // the computed begin line
  auto implCopy = Make<TMethodImplItem>("");
  implCopy->Assign(Impl);
  EXPECT_EQ(implCopy->Decl(), Decl);
  EXPECT_EQ(implCopy->BaseClass(), "TFoo");
  // The links of the copies must clear just like those of the original pair, or both copies would
  // point at freed routines.
  Module->DeleteChild(Impl);
  Module->DeleteChild(Class);
  EXPECT_EQ(copy->Impl(), nullptr);
  EXPECT_EQ(implCopy->Decl(), nullptr);
}

TEST_F(LinkedRoutines, AnImplementationStandsForItsDeclarationAsContainerItem) {
  TCodeItem* item = Impl;
  TCodeItem* container = nullptr;
  // Both arguments are references: the item goes in as the implementation and comes back as the
  // declaration, and the container is the class, not the module in which the implementation
  // stands.
  GetNormalizedContainerAndItem(item, container);
  EXPECT_EQ(item, Decl);
  EXPECT_EQ(container, Class);
}

TEST_F(LinkedRoutines, DocumentationHintsAndOneLinerFallBackToTheImplementation) {
  Impl->Documentation().Add(Q("Runs it."));
  Impl->SetOneLiner(Q("Runs"));
  Impl->SetHintDirectives({hdPlatform});
  Decl->SetHintDirectives({hdDeprecated});
  TStringList doc;
  Decl->AssignDocToStrings(doc);
  EXPECT_EQ(doc.Text().trimmed(), "Runs it.");
  EXPECT_EQ(Decl->OneLiner(), "Runs");
  // Hints are merged from both sides, whereas documentation and one-liner are taken from the
  // implementation only while the declaration has none.
  EXPECT_EQ(Decl->HintDirectives(), (THintDirectives{hdDeprecated, hdPlatform}));
  EXPECT_EQ(Decl->Declaration(), "procedure Run; deprecated; platform;");

  Decl->Documentation().Add(Q("Own."));
  Decl->SetOneLiner(Q("Own"));
  // The list still holds the first text. Reading Own. alone shows that the call replaces the
  // contents rather than appending.
  Decl->AssignDocToStrings(doc);
  EXPECT_EQ(doc.Text().trimmed(), "Own.");
  EXPECT_EQ(Decl->OneLiner(), "Own");
}

TEST_F(LinkedRoutines, RoutinesThatPointAtEachOtherDoNotRecurse) {
  // Closes a circle: each routine now names the other as its implementation, so a fallback that
  // kept following the link would not end.
  Impl->SetImpl(Decl);
  Impl->SetHintDirectives({hdLibrary});
  EXPECT_EQ(Decl->HintDirectives(), THintDirectives{hdLibrary});
  // The implementation contributes its own hint once, although the circle leads back to it.
  EXPECT_EQ(Impl->HintDirectives(), THintDirectives{hdLibrary});
  EXPECT_EQ(Impl->OneLiner(), QString());
  TStringList doc;
  Impl->AssignDocToStrings(doc);
  EXPECT_EQ(doc.Count(), 0);
}

TEST_F(LinkedRoutines, StateAttributesNameThePartners) {
  TDictionary state;
  Decl->SetBeginLine(5);
  Decl->GetStateAttrs(state);
  EXPECT_EQ(state.Values(Q("ImplRef")), "Run");
  EXPECT_EQ(state.Values(Q("BeginLine")), "5");
  // The declaration has no Decl link, and an unset link is left out of the attributes instead of
  // being written as an empty value.
  EXPECT_FALSE(state.ContainsName(Q("DeclRef")));
  EXPECT_EQ(state.Values(Q("MethodKind")), "mkProcedure");
  EXPECT_EQ(state.Values(Q("Stub")), "False");
  TDictionary implState;
  Impl->GetStateAttrs(implState);
  EXPECT_EQ(implState.Values(Q("DeclRef")), "Run");
  EXPECT_EQ(implState.Values(Q("BaseClass")), "TFoo");
}

TEST_F(LinkedRoutines, AnImplementationTakesItsClassPathsFromADeclaration) {
  TClassItem* inner = Add<TClassItem>(Class, "TList<T>");
  inner->AssignRefTypeName(Q("TList"), 1);
  TMethodItem* add = Add<TMethodItem>(inner, "Add");
  auto impl = Make<TMethodImplItem>("");
  // Copying from a declaration builds the class path out of the enclosing classes. The module's
  // name is not part of it, and the item remains an implementation.
  impl->Assign(add);
  EXPECT_EQ(impl->BaseClass(), "TFoo.TList<T>");
  // The reference form keeps the brackets but drops the name of the type parameter, unlike the
  // base class text above.
  EXPECT_EQ(impl->RefBaseClass(), "TFoo.TList<>");
  EXPECT_EQ(impl->NamePath(), "TFoo.TList<T>.Add");
  EXPECT_EQ(impl->ParentName(), "TFoo.TList<T>");
  EXPECT_EQ(impl->Kind(), ckMethodImpl);
}

TEST_F(LinkedRoutines, TheOriginalParametersUndoRenames) {
  Decl->SetParameters(Q("ANew: Integer; var BNew, anew: string"));
  TDictionary renamed;
  // The entries run from the original name to the present one, so the lookup goes backwards: ANew
  // becomes A and BNew becomes B. The third parameter, anew, is left as it stands.
  renamed.AddNameValue(Q("A"), Q("ANew"));
  renamed.AddNameValue(Q("B"), Q("BNew"));
  EXPECT_EQ(Decl->GetOriginalParams(renamed), "A: Integer; var B, anew: string");
}

TEST_F(LinkedRoutines, CallTextsComeFromTheParameters) {
  // Without parameters the call text is empty and has no parentheses of its own.
  EXPECT_EQ(Decl->CallString(), QString());
  Decl->SetParameters(Q("A: Integer; const B: string"));
  EXPECT_EQ(Decl->CallParameters(), "A, B");
  EXPECT_EQ(Decl->CallString(), "(A, B)");
  // Modifiers are dropped along with the names, so const B: string contributes just its type.
  EXPECT_EQ(Decl->ParamTypeList(), "Integer, string");
  EXPECT_EQ(Decl->CreateParamList()->Count(), 2);
}

TEST_F(LinkedRoutines, WhereAMethodHasAnImplementation) {
  EXPECT_TRUE(Decl->HasImplementation());
  for (TMethodDirective d : {pdExternal, pdAbstract, pdEmpty}) {
    // Replaces the whole set, so every pass tests one directive by itself.
    Decl->SetDirectives({d});
    EXPECT_FALSE(Decl->HasImplementation());
  }
  Decl->SetDirectives({});
  Class->SetClassKind(clInterface);
  EXPECT_FALSE(Decl->HasImplementation());

  // An accessor shown below its property answers like the property.
  auto prop = Make<TPropertyItem>("Count");
  prop->SetParentRef(Class);
  auto getter = Make<TMethodItem>("GetCount");
  // The chain is now getter, property, class. The kind of the class has to be found through the
  // property: an interface gives no implementation, a class does, and an abstract property rules
  // it out again.
  getter->SetParentRef(prop.get());
  EXPECT_FALSE(getter->HasImplementation());
  Class->SetClassKind(clClass);
  EXPECT_TRUE(getter->HasImplementation());
  prop->SetDirective(prAbstract, true);
  EXPECT_FALSE(getter->HasImplementation());
  // A method without a parent has nothing that speaks against an implementation.
  EXPECT_TRUE(Make<TMethodItem>("Loose")->HasImplementation());
}

// --- global routines ------------------------------------------------------------------------------

TEST_F(ProcItemsTest, GlobalRoutinesArePrivateAndKnowTheirNesting) {
  auto outer = Make<TProcData>("Outer");
  EXPECT_EQ(outer->Visibility(), scPrivate);
  EXPECT_EQ(outer->Kind(), ckProcedure);
  TProcData* inner = Add<TProcData>(outer.get(), "Inner");
  TProcData* innermost = Add<TProcData>(inner, "Innermost");
  EXPECT_FALSE(outer->IsNested());
  EXPECT_TRUE(inner->IsNested());
  EXPECT_EQ(outer->NestingLevel(), 0);
  // The level counts the routines around it: none for Outer, one for Inner, two for Innermost.
  EXPECT_EQ(innermost->NestingLevel(), 2);

  outer->SetShowPublic(true);
  auto copy = Make<TProcData>("");
  copy->Assign(outer.get());
  EXPECT_TRUE(copy->ShowPublic());
}

TEST_F(ProcItemsTest, GlobalDeclarationsAreThePublicOrForwardRoutines) {
  auto proc = Make<TProcData>("Foo");
  EXPECT_TRUE(TCodeItem::IsProcImpl(proc.get()));
  proc->SetDirective(pdForward, true);
  EXPECT_TRUE(TCodeItem::IsProcDecl(proc.get()));
  // Forward is taken back before the routine is made public, so each condition is shown to be
  // enough alone.
  proc->SetDirective(pdForward, false);
  proc->SetIsPublic(true);
  EXPECT_TRUE(TCodeItem::IsProcDecl(proc.get()));
  auto method = Make<TMethodItem>("Foo");
  // Both questions concern global routines only, so a method is neither a declaration nor an
  // implementation in this sense.
  EXPECT_FALSE(TCodeItem::IsProcDecl(method.get()));
  EXPECT_FALSE(TCodeItem::IsProcImpl(method.get()));
}

TEST_F(ProcItemsTest, AStubHasNoPlaceInTheSource) {
  auto method = Make<TMethodItem>("Foo");
  method->SetLineNr(12);
  method->SetStub(false);
  EXPECT_EQ(method->LineNr(), 12);
  // Turning the stub on resets the line to -1, while the call with false above left the 12
  // untouched.
  method->SetStub(true);
  EXPECT_EQ(method->LineNr(), -1);
}

TEST_F(ProcItemsTest, TheDataTypeIsReadAndWrittenAsTheTypesName) {
  auto method = Make<TMethodItem>("Foo");
  method->SetDataType(dtInteger);
  // Type and name are two views of one setting: the name can be read after setting the type, and
  // the type after setting the name.
  EXPECT_EQ(method->DataName(), "Integer");
  method->SetDataName(Q("string"));
  EXPECT_EQ(method->DataType(), dtString);
}

}  // namespace
