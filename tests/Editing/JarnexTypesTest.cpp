// The class member editor: "Add Class" and "Add Descendant" end to end on plain text, the
// proposed names, the "type" line of a unit's part without classes, forward declarations and
// the class dialog's cancel.
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/DelphiOperators.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace jarnex_types {

const QString TypesUnit = QStringLiteral("types/types.pas");
const QString TypesTaken = QStringLiteral("types/taken.pas");
const QString TypesNoClass = QStringLiteral("types/noclass.pas");
const QString TypesImplOnly = QStringLiteral("types/implonly.pas");
const QString TypesDelegates = QStringLiteral("types/delegates.pas");
const QString TypesOperators = QStringLiteral("types/operators.pas");
const QString TypesRefactor = QStringLiteral("types/refactor.pas");
const QString TypesFactory = QStringLiteral("types/factory.pas");

// The index of the operator Name in the operator table.
int OperatorIndex(const char* Name) {
  const auto& table = DelphiOperatorDefinitions();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].Name == QLatin1String(Name)) return static_cast<int>(i);
  ADD_FAILURE() << "no operator " << Name;
  return -1;
}

// The operators dialog chooses the operators named.
void ScriptOperators(std::initializer_list<const char*> Names) {
  QList<int> chosen;
  for (const char* name : Names) chosen.append(OperatorIndex(name));
  EditingHooks().DelphiOperatorsForm = [chosen](TClassItem*, TIntList& Operators) {
    EXPECT_EQ(Operators.Count(), 0);
    for (int index : chosen) Operators.Add(index);
    return true;
  };
}

class JarnexTypesTest : public JarnexMemberEditorTest {
protected:
  // A new class's referenced types are looked up in the module cache.
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    CacheFixtureUnits({TypesUnit});
  }

  // The class dialog reports the class it was shown and, when Rename is not empty, renames it;
  // Forward asks for a forward declaration.
  static void ScriptClassDialog(const QString& Rename, bool Forward, QString* Shown = nullptr, bool Accept = true) {
    TEditorScripts::Add(etClassItem, [Rename, Forward, Shown, Accept](TEditable& Part) {
      auto& c = dynamic_cast<TClassItem&>(Part);
      if (Shown) *Shown = c.Name() + u'(' + c.Ancestor() + u';' + c.Interfaces() + u')';
      if (!Rename.isEmpty()) c.SetName(Rename);
      c.SetForwardDecl(Forward);
      return Accept;
    });
  }

  // "Add Class" of Kind through the class editor interface, the dialog accepting its proposal;
  // Shown receives what the dialog was shown.
  static TGoldenCase AddClassCase(const QString& Name, TClassKind Kind, QString* Shown) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Script = [Shown](TScriptedAnswerer&) { ScriptClassDialog(QString(), false, Shown); };
    golden.Command = [Kind](TTextModuleLink& L) { ClassModuleEditor(L.Editor())->AddClassAtCurLine(Kind); };
    return golden;
  }

  // "Add Descendant" on the class at the line holding At, the dialog naming it Rename.
  static TGoldenCase DescendantCase(const QString& Name, const QString& At, const QString& Rename, bool Forward,
                                    QString* Shown) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Script = [Rename, Forward, Shown](TScriptedAnswerer&) { ScriptClassDialog(Rename, Forward, Shown); };
    golden.Command = [At](TTextModuleLink& L) {
      PutCursor(L, At);
      ClassModuleEditor(L.Editor())->AddDescendantAtCurLine();
    };
    return golden;
  }
};

// --- "Add Class" ----------------------------------------------------------------------------------

TEST_F(JarnexTypesTest, AddClassProposesTheSelectionOrTheDefaultName) {
  struct TCase {
    const char* Name;
    const QString& Fixture;
    // The name and ancestor the dialog proposes.
    const char* Proposed;
  };
  const TCase cases[] = {
      // The selected word, written after the last class of the interface part.
      {"addclass", TypesUnit, "TWidget(TObject;)"},
      // The selected word is taken: numbered.
      {"addclass", TypesTaken, "TWidget1(TObject;)"},
      // No identifier at the cursor: the prefix and "Default"; the unit's first class brings
      // its "type" line and a blank line each side.
      {"addclass", TypesNoClass, "TDefault(TObject;)"},
      // The mend: the implementation part's class does not give the interface part a type
      // section.
      {"addclass", TypesImplOnly, "TDefault(TObject;)"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Fixture.toStdString());
    QString shown;
    EXPECT_TRUE(RunGolden(tc.Fixture, AddClassCase(QString::fromUtf8(tc.Name), clClass, &shown)));
    EXPECT_EQ(shown, QString::fromUtf8(tc.Proposed));
  }
}

TEST_F(JarnexTypesTest, AddClassLeavesTheClassLineInTheEditResult) {
  TGoldenCase golden = AddClassCase(QStringLiteral("addclass"), clClass, nullptr);
  golden.Verify = [](TTextModuleLink& L) {
    TEditResult* result = L.Editor()->EditResult();
    ASSERT_GE(result->ContentsLine(), 0);
    EXPECT_EQ(L.Buffer()->Strings(result->ContentsLine()), QStringLiteral("  TWidget = class(TObject)"));
    EXPECT_EQ(result->EditorFocusLine(), result->ContentsLine());
    EXPECT_EQ(result->EditorTopLine(), result->ContentsLine());
    EXPECT_EQ(result->EditorColumn(), -1);
  };
  EXPECT_TRUE(RunGolden(TypesUnit, golden));
}

TEST_F(JarnexTypesTest, AnInvalidSelectionProposesTheDefaultName) {
  Link(TypesUnit);
  // "Classes;" is no identifier.
  CurrentLink()->EditorInterface()->SetCursor(7, 2);
  TRect rect;
  rect.Top = rect.Bottom = 7;
  rect.Left = 2;
  rect.Right = 10;
  CurrentLink()->EditorInterface()->SetSelRect(rect);
  QString shown;
  ScriptClassDialog(QString(), false, &shown);
  ClassModuleEditor(CurrentLink()->Editor())->AddClassAtCurLine(clClass);
  EXPECT_EQ(shown, QStringLiteral("TDefault(TObject;)"));
}

TEST_F(JarnexTypesTest, ACancelledDialogWritesNothingAndEmptiesTheName) {
  Link(TypesUnit);
  const QStringList before = Lines();
  ScriptClassDialog(QStringLiteral("TOther"), false, nullptr, false);
  QString name = QStringLiteral("TWidget");
  EXPECT_EQ(Jarnex().AddClassEx(nullptr, clClass, nullptr, name, QStringLiteral("TObject")), -1);
  EXPECT_TRUE(name.isEmpty());
  EXPECT_EQ(Lines(), before);
  // An undefined kind shows no dialog (a script left over would fail the test).
  name = QStringLiteral("TWidget");
  EXPECT_EQ(Jarnex().AddClassEx(nullptr, clUndefined, nullptr, name, QString()), -1);
  EXPECT_EQ(Lines(), before);
}

TEST_F(JarnexTypesTest, AddClassExReturnsTheHeadingLineAndTheFinalName) {
  Link(TypesUnit);
  ScriptClassDialog(QStringLiteral("TGadget"), false);
  QString name = QStringLiteral("TWidget");
  const int line = Jarnex().AddClassEx(nullptr, clClass, nullptr, name, QStringLiteral("TObject"));
  EXPECT_EQ(name, QStringLiteral("TGadget"));
  ASSERT_GE(line, 0);
  EXPECT_EQ(Lines().value(line), QStringLiteral("  TGadget = class(TObject)"));
}

// --- "Add Descendant" -----------------------------------------------------------------------------

TEST_F(JarnexTypesTest, AddDescendantCases) {
  struct TCase {
    const char* Name;
    bool Forward;
  };
  // TMiddle descends from TBase, starts with TBase's interface list and lands before TChild,
  // which descends from it; asked for, its forward declaration goes before the unit's first
  // class. The selected word is still the proposed name.
  const TCase cases[] = {{"descendant", false}, {"descendant_forward", true}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    QString shown;
    EXPECT_TRUE(RunGolden(TypesUnit, DescendantCase(QString::fromUtf8(tc.Name), QStringLiteral("TBase = class"),
                                                    QStringLiteral("TMiddle"), tc.Forward, &shown)));
    EXPECT_EQ(shown, QStringLiteral("TWidget(TBase;IRunner)"));
  }
}

TEST_F(JarnexTypesTest, AddDescendantOfAnInterfaceKeepsTheKind) {
  TGoldenCase golden = DescendantCase(QStringLiteral("descendant_interface"), QStringLiteral("procedure Run;"),
                                      QStringLiteral("IWalker"), false, nullptr);
  EXPECT_TRUE(RunGolden(TypesUnit, golden));
}

TEST_F(JarnexTypesTest, AddDescendantOutsideAClassIsRefused) {
  Link(TypesUnit);
  CursorAt(QStringLiteral("Classes;"));
  EXPECT_THROW(ClassModuleEditor(CurrentLink()->Editor())->AddDescendantAtCurLine(), EKvToolsException);
}

// --- "Add Delegate" -------------------------------------------------------------------------------

TEST_F(JarnexTypesTest, AddDelegateFromProcCases) {
  struct TCase {
    const char* Name;
    const char* At;
  };
  const TCase cases[] = {
      // A global function: a plain function pointer type.
      {"function", "function Twice(A: Integer): Integer;"},
      // A method: a method pointer type.
      {"method", "procedure Run(S: string);"},
      // On the implementation the declaration's signature counts.
      {"method", "procedure TRunner.Run(S: string);"},
      // A generic method keeps its type parameters after "Event".
      {"generic", "function Map<T>(Value: T): T;"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.At);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    const QString at = QString::fromUtf8(tc.At);
    golden.Command = [at](TTextModuleLink& L) {
      PutCursor(L, at);
      ClassModuleEditor(L.Editor())->AddDelegateFromProcAtCurLine();
    };
    EXPECT_TRUE(RunGolden(TypesDelegates, golden));
  }
}

TEST_F(JarnexTypesTest, AddDelegateWritesTheNewEventType) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("new");
  golden.Command = [](TTextModuleLink& L) { ClassModuleEditor(L.Editor())->AddDelegateAtCurLine(); };
  golden.Verify = [](TTextModuleLink& L) {
    TEditResult* result = L.Editor()->EditResult();
    EXPECT_TRUE(result->Mask().Contains(rsSelectModule));
    ASSERT_EQ(result->MemberLines()->Count(), 1);
    EXPECT_EQ(L.Buffer()->Strings(result->MemberLines()->Values(0)),
              QStringLiteral("  TNewEvent = procedure(Sender: TObject) of object;"));
  };
  EXPECT_TRUE(RunGolden(TypesDelegates, golden));
}

TEST_F(JarnexTypesTest, AddDelegateRefusesOtherItemsAndHonoursCancel) {
  Link(TypesDelegates);
  const QStringList before = Lines();
  CursorAt(QStringLiteral("FCount: Integer;"));
  try {
    ClassModuleEditor(CurrentLink()->Editor())->AddDelegateFromProcAtCurLine();
    ADD_FAILURE() << "a field made a delegate";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Only procedure and method signatures can be used to create delegates"));
  }
  TEditorScripts::Add(etDelegateItem, [](TEditable&) { return false; });
  ClassModuleEditor(CurrentLink()->Editor())->AddDelegateAtCurLine();
  EXPECT_EQ(Lines(), before);
}

// --- "Create Operators" -----------------------------------------------------------------------------

TEST_F(JarnexTypesTest, CreateOperatorsSkipsExistingOperatorsButConversions) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("both");
  golden.Script = [](TScriptedAnswerer&) { ScriptOperators({"Equal", "Implicit"}); };
  golden.Command = [](TTextModuleLink& L) {
    PutCursor(L, QStringLiteral("Amount: Integer;"));
    L.Editor()->AddOperatorsAtCurLine();
  };
  EXPECT_TRUE(RunGolden(TypesOperators, golden));
}

TEST_F(JarnexTypesTest, CreateOperatorsRefusesWhenNothingIsLeftAndHonoursCancel) {
  Link(TypesOperators);
  const QStringList before = Lines();
  CursorAt(QStringLiteral("Amount: Integer;"));
  ScriptOperators({"Equal"});
  try {
    CurrentLink()->Editor()->AddOperatorsAtCurLine();
    ADD_FAILURE() << "nothing was refused";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("No operators left to insert after removing duplicates"));
  }
  EXPECT_EQ(Lines(), before);
  ResetEditingHooks();
  CurrentLink()->Editor()->AddOperatorsAtCurLine();
  EXPECT_EQ(Lines(), before);
}

// --- "Add Factory Method" ---------------------------------------------------------------------------

TEST_F(JarnexTypesTest, AddFactoryMethodCases) {
  // Without a constructor the factory takes no parameters; with "Create" it repeats its
  // parameters and passes them on. Neither body holds a TODO line.
  for (const QString& fixture : {TypesRefactor, TypesFactory}) {
    SCOPED_TRACE(fixture.toStdString());
    TGoldenCase golden;
    golden.Name = QStringLiteral("factory");
    golden.Command = [this](TTextModuleLink& L) {
      RefactoringModuleEditor(L.Editor())->AddFactoryMethod(ClassNamed(QStringLiteral("TFoo")));
    };
    EXPECT_TRUE(RunGolden(fixture, golden));
  }
}

TEST_F(JarnexTypesTest, AddFactoryMethodRefusesARecord) {
  Link(TypesRefactor);
  const QStringList before = Lines();
  try {
    RefactoringModuleEditor(CurrentLink()->Editor())->AddFactoryMethod(ClassNamed(QStringLiteral("TPoint2")));
    ADD_FAILURE() << "a record got a factory";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Unable to create factory method in this classifier"));
  }
  EXPECT_EQ(Lines(), before);
}

// --- "Introduce Parameter Object" -------------------------------------------------------------------

TEST_F(JarnexTypesTest, IntroduceParamObjectCases) {
  struct TCase {
    const char* Name;
    const char* Method;
  };
  // Run's parameters become properties backed by fields of TRunParams, and both headings of
  // Run gain the parameter; Stop, without parameters, gets an empty class and the parameter.
  const TCase cases[] = {{"paramobject", "Run"}, {"paramobject_empty", "Stop"}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    golden.Script = [](TScriptedAnswerer&) { ScriptClassDialog(QStringLiteral("TRunParams"), false); };
    const QString method = QString::fromUtf8(tc.Method);
    golden.Command = [this, method](TTextModuleLink& L) {
      TCodeItem* c = ClassNamed(QStringLiteral("TFoo"));
      int index = -1;
      ASSERT_TRUE(c->FindChildOnName(method, index));
      RefactoringModuleEditor(L.Editor())->IntroduceParamObject(c->Children(index));
    };
    EXPECT_TRUE(RunGolden(TypesRefactor, golden));
  }
}

TEST_F(JarnexTypesTest, IntroduceParamObjectRefusals) {
  Link(TypesRefactor);
  const QStringList before = Lines();
  try {
    RefactoringModuleEditor(CurrentLink()->Editor())->IntroduceParamObject(FindItem(QStringLiteral("X")));
    ADD_FAILURE() << "a field was refactored";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Introduce Parameter Object only operates on a methods or procedures"));
  }
  try {
    RefactoringModuleEditor(CurrentLink()->Editor())->IntroduceParamObject(FindItem(QStringLiteral("Tagged")));
    ADD_FAILURE() << "an attributed parameter list was rewritten";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot reformat parameter list containing Attributes"));
  }
  EXPECT_EQ(Lines(), before);
}

TEST_F(JarnexTypesTest, IntroduceParamObjectRefusesParametersWithoutANamedType) {
  struct TCase {
    const char* Heading;
    const char* Message;
  };
  const TCase cases[] = {
      {"procedure Write(const Buffer; Size: Integer);",
       "A parameter object cannot carry the untyped or open array parameter Buffer"},
      {"procedure Sum(Size: Integer; const Values: array of Integer);",
       "A parameter object cannot carry the untyped or open array parameter Values"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Heading);
    LinkText({QStringLiteral("unit untyped;"), QStringLiteral("interface"), QStringLiteral("type"),
              QStringLiteral("  TFoo = class"), QStringLiteral("    ") + QString::fromUtf8(tc.Heading),
              QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("end.")});
    const QStringList before = Lines();
    TCodeItem* c = ClassNamed(QStringLiteral("TFoo"));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->ChildCount(), 1);
    try {
      RefactoringModuleEditor(CurrentLink()->Editor())->IntroduceParamObject(c->Children(0));
      ADD_FAILURE() << "the parameters were carried";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(tc.Message));
    }
    EXPECT_EQ(Lines(), before);
  }
}

TEST_F(JarnexTypesTest, IntroduceParamObjectRefusesAHeadingItCannotRewriteBeforeWritingTheClass) {
  // An implementation heading the parser could not read whole cannot be written again: the
  // command stops before the class is written.
  Link(TypesRefactor);
  const QStringList before = Lines();
  TCodeItem* c = ClassNamed(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  int index = -1;
  ASSERT_TRUE(c->FindChildOnName(QStringLiteral("Run"), index));
  auto* run = dynamic_cast<TProcItem*>(c->Children(index));
  ASSERT_TRUE(run && run->Impl() && run->Impl() != run);
  run->Impl()->SetBadFormat(true);
  try {
    RefactoringModuleEditor(CurrentLink()->Editor())->IntroduceParamObject(run);
    ADD_FAILURE() << "the parameter object was introduced";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Operation not allowed on bad formatted or combined entity Run"));
  }
  EXPECT_EQ(Lines(), before);
}

// --- "Replace Method with Method Object" -----------------------------------------------------------

TEST_F(JarnexTypesTest, ReplaceMethodWithMethodObjectWritesTheClassAndTheCall) {
  // TFooRun holds FOwner, Run and the constructor taking the owner; TFoo.Run creates it, calls
  // through "Instance" and exits above its old statements.
  TGoldenCase golden;
  golden.Name = QStringLiteral("methodobject");
  golden.Command = [this](TTextModuleLink& L) {
    TCodeItem* c = ClassNamed(QStringLiteral("TFoo"));
    int index = -1;
    ASSERT_TRUE(c->FindChildOnName(QStringLiteral("Run"), index));
    RefactoringModuleEditor(L.Editor())->ReplaceMethodWithMethodObject(dynamic_cast<TMethodItem*>(c->Children(index)));
  };
  EXPECT_TRUE(RunGolden(TypesRefactor, golden));
}

TEST_F(JarnexTypesTest, ReplaceMethodWithMethodObjectNeedsAnImplementation) {
  LinkText({QStringLiteral("unit NoImpl;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TFoo = class"), QStringLiteral("    procedure Run;"), QStringLiteral("  end;"),
            QStringLiteral("implementation"), QStringLiteral("end.")});
  const QStringList before = Lines();
  TCodeItem* c = ClassNamed(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  for (TMethodItem* m : {static_cast<TMethodItem*>(nullptr), dynamic_cast<TMethodItem*>(c->Children(0))}) {
    try {
      RefactoringModuleEditor(CurrentLink()->Editor())->ReplaceMethodWithMethodObject(m);
      ADD_FAILURE() << "a method without implementation was replaced";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("No method (implementation) found."));
    }
  }
  EXPECT_EQ(Lines(), before);
}

}  // namespace jarnex_types
}  // namespace kyx::test
