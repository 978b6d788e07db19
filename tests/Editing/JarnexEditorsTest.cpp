// The class member editor: "Add Method" and "Add Field" end to end on plain text, and the
// positions of new members and the sections written for them.
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/EventInfos.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "OptionsModel/JarnexOpts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Shared by most tests below. Golden cases run on it by name, and the other tests link it with
// Link() and read the buffer themselves.
const QString Sections = QStringLiteral("members/class_sections.pas");

class JarnexEditorTest : public PascalEditorTest {
protected:
  // The base prepares first. The options are reset last, so a test starts from defaults even
  // though others set a wrap margin or leave a chosen visibility in the editor's options.
  void SetUp() override {
    PascalEditorTest::SetUp();
    // Pascal modules get the class member editor from here on.
    InitializeJarnexEditors();
    ResetEditingOptions();
  }
  // Not the mirror image of SetUp: the base tears down first, while the class member editor is
  // still registered, and the registration goes afterwards.
  void TearDown() override {
    PascalEditorTest::TearDown();
    FinalizeJarnexEditors();
  }

  // The cast to a reference throws std::bad_cast when the link got another kind of editor, so a
  // test stops there instead of going on with the wrong one.
  static TJarnexEditor& Jarnex(TTextModuleLink& L) { return dynamic_cast<TJarnexEditor&>(*L.Editor()); }

  // Puts the cursor on the first line of the link's buffer holding Text.
  // LineDelta moves it to a line below, column 2.
  static void Cursor(TTextModuleLink& L, const QString& Text, int LineDelta = 0) {
    // The search is case-sensitive and stops at the first hit. "procedure Alpha;" finds the
    // declaration in the class, because the implementation reads "procedure TFoo.Alpha;" and
    // doesn't hold that text.
    for (int i = 0; i < L.Buffer()->Count(); ++i)
      if (const qsizetype column = L.Buffer()->Strings(i).indexOf(Text); column >= 0) {
        // Without a delta the cursor stands on the first character of Text, so "Total :=" puts it
        // on the identifier Total. With a delta the column found says nothing about the other
        // line, hence the fixed column 2. The target line isn't checked against the buffer's end.
        L.EditorInterface()->SetCursor(i + LineDelta, LineDelta == 0 ? static_cast<int>(column) : 2);
        return;
      }
    // ADD_FAILURE marks the test as failed but doesn't stop it: the caller goes on with the cursor
    // where it was.
    ADD_FAILURE() << "no line holds " << Text.toStdString();
  }

  // Gives the bookmark's line, counted like the buffer's lines, or -1 when the bookmark isn't set.
  // The column is fetched because GetBookmark needs somewhere to put it, and is dropped.
  static int Bookmark(TTextModuleLink& L, int Id) {
    int line = -1;
    int column = -1;
    return L.EditorInterface()->GetBookmark(Id, line, column) ? line : -1;
  }

  // "Add Method" with the cursor on the line holding At; Script fills the dialog.
  static TGoldenCase AddMethodCase(const QString& Name, const QString& At, std::function<void(TMethodItem&)> Script) {
    TGoldenCase golden;
    golden.Name = Name;
    // Script is captured by value at both levels: this function has returned by the time the case
    // runs, so a reference would dangle. The answer is registered when the case's Script is
    // called, not while the case is being built.
    golden.Script = [Script](TScriptedAnswerer&) {
      TEditorScripts::Add(etMethodItem, [Script](TEditable& Part) {
        Script(dynamic_cast<TMethodItem&>(Part));
        // True accepts the dialog with the values just set, false cancels it, as
        // CancelledMethodDialogWritesNothing does.
        return true;
      });
    };
    // AddMemberAtCurLine takes its class and context from the cursor, so the cursor has to be
    // placed first.
    golden.Command = [At](TTextModuleLink& L) {
      Cursor(L, At);
      L.Editor()->AddMemberAtCurLine(ckMethod);
    };
    return golden;
  }

  // Like AddMethodCase, but Script may be empty. Then no answer is registered and the field is
  // written as proposed. LineDelta is handed to Cursor, for a command given below the line that
  // holds At.
  static TGoldenCase AddFieldCase(const QString& Name, const QString& At, std::function<void(TFieldItem&)> Script,
                                  int LineDelta = 0) {
    TGoldenCase golden;
    golden.Name = Name;
    // Calling an empty std::function throws std::bad_function_call, so an empty Script must not be
    // wrapped.
    if (Script)
      golden.Script = [Script](TScriptedAnswerer&) {
        TEditorScripts::Add(etFieldItem, [Script](TEditable& Part) {
          Script(dynamic_cast<TFieldItem&>(Part));
          return true;
        });
      };
    golden.Command = [At, LineDelta](TTextModuleLink& L) {
      Cursor(L, At, LineDelta);
      L.Editor()->AddMemberAtCurLine(ckField);
    };
    return golden;
  }
};

// --- "Add Method" ---------------------------------------------------------------------------------

TEST_F(JarnexEditorTest, AddMethodPutsDeclarationAndImplementationBetweenTheirNeighbours) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("beta"), QStringLiteral("procedure Alpha;"),
                                     [](TMethodItem& M) { M.SetName(QStringLiteral("Beta")); });
  golden.Verify = [](TTextModuleLink& L) {
    const int todo = L.Buffer()->IndexOf(QStringLiteral("  // TODO -cKv: TFoo.Beta default body inserted"));
    // Needed before the next check: a missing line gives -1, and so does a missing bookmark, so
    // the two would agree although nothing was written.
    ASSERT_GE(todo, 0);
    EXPECT_EQ(Bookmark(L, 9), todo) << "bookmark 9 on the first statement line";
    EXPECT_EQ(L.Editor()->EditResult()->GetFirstMemberLine(), 11) << "the member is the declaration";
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AddMethodBeforeOrAfterTheCurrentImplementation) {
  // The cursor in Alpha's body: Zeta's implementation goes right before or after Alpha's,
  // while its declaration stays sorted.
  for (const auto& [name, mode] :
       {std::pair{"aftercurrent", mimAfterCurrent}, std::pair{"beforecurrent", mimBeforeCurrent}}) {
    SCOPED_TRACE(name);
    // A plain copy, because a lambda can't capture a structured binding in C++17.
    const TMemberInsertionMode insertion = mode;
    EXPECT_TRUE(RunGolden(Sections, AddMethodCase(QString::fromUtf8(name), QStringLiteral("Total :="),
                                                  [insertion](TMethodItem& M) {
                                                    M.SetName(QStringLiteral("Zeta"));
                                                    M.SetVisibility(scPublic);
                                                    // The insertion mode belongs to TMethodInfoItem, not
                                                    // to TMethodItem, so this also relies on the dialog
                                                    // being given the derived type. With any other item
                                                    // the cast throws.
                                                    dynamic_cast<TMethodInfoItem&>(M).SetInsertionMode(insertion);
                                                  })));
  }
}

// The proposed name is the delegate's without its leading "T" and its trailing "Event", both
// matched in any case. "TChangeEvent" gives "Change"; "tickevent" loses the "t" and the "event"
// and gives "ick". Kind, parameters and result type are taken over from the delegate, as the
// expected headings show.
TEST_F(JarnexEditorTest, AddMethodForADelegateProposesAnEventHandler) {
  struct TCase {
    const char* Delegate;
    TMethodKind Kind;
    const char* Parameters;
    const char* DataName;
    const char* Name;
    const char* Heading;
  };
  const TCase cases[] = {
      {"TChangeEvent", mkProcedure, "Value: Integer", "", "Change", "procedure TFoo.Change(Value: Integer);"},
      {"TCompareEvent", mkFunction, "A, B: Integer", "Integer", "Compare",
       "function TFoo.Compare(A, B: Integer): Integer;"},
      {"tickevent", mkProcedure, "", "", "ick", "procedure TFoo.ick;"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Delegate);
    // Linked afresh for each case, so a handler written for one delegate can't influence the name
    // or place of the next. The class has to be looked up again after it, in the new tree.
    Link(Sections);
    auto* c = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFoo")));
    ASSERT_NE(c, nullptr);
    TDelegateItem delegate;
    delegate.SetName(QString::fromUtf8(tc.Delegate));
    delegate.SetMethodKind(tc.Kind);
    delegate.SetParameters(QString::fromUtf8(tc.Parameters));
    delegate.SetDataName(QString::fromUtf8(tc.DataName));
    QString proposed;
    TVisibility visibility = scDefault;
    // Capturing by reference is fine here: the script runs inside the AddMethod call below, while
    // these locals still exist.
    TEditorScripts::Add(etMethodItem, [&](TEditable& Part) {
      auto& m = dynamic_cast<TMethodItem&>(Part);
      proposed = m.Name();
      visibility = m.Visibility();
      return true;
    });
    // The name argument is empty, so the name has to come from the delegate.
    EXPECT_TRUE(Jarnex(*CurrentLink()).AddMethod(c, QString(), &delegate));
    EXPECT_EQ(proposed, QString::fromUtf8(tc.Name));
    // The expected value is computed the way the editor should get it: the preferred visibility
    // for event handlers, passed through the check of the class's own kind, rather than a fixed
    // constant.
    EXPECT_EQ(visibility,
              c->ClassifierKind()->CheckVisibility(CurrentLink()->Editor()->Preferences()->EventhandlerVisibility()));
    // contains() compares whole lines. The heading has no indent and is qualified with TFoo, so
    // the declaration inside the class can't satisfy this check, just the implementation's
    // heading.
    EXPECT_TRUE(Lines().contains(QString::fromUtf8(tc.Heading))) << Lines().join(u'\n').toStdString();
  }
}

TEST_F(JarnexEditorTest, AddMethodWritesAMissingVisibilityAboveTheGreaterOne) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("delta"), QStringLiteral("TPub = class"), [](TMethodItem& M) {
    M.SetName(QStringLiteral("Delta"));
    M.SetVisibility(scPrivate);
  });
  EXPECT_TRUE(RunGolden(Sections, golden));
}

// The parameter list is turned into call arguments: "A: Integer" becomes "(A)", and since a
// function returns a value, the body reads "Result := inherited Foo(A);".
TEST_F(JarnexEditorTest, AddMethodOverrideCallsTheInheritedFunction) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("override"), QStringLiteral("TDerived = class"), [](TMethodItem& M) {
    M.SetName(QStringLiteral("Foo"));
    M.SetMethodKind(mkFunction);
    M.SetParameters(QStringLiteral("A: Integer"));
    M.SetDataName(QStringLiteral("Integer"));
    M.SetBindingKind(bkOverride);
  });
  golden.Verify = [](TTextModuleLink& L) {
    // The default body of an inherited call ends with a carriage return, as the default body table
    // further down shows. It has to become a line break on writing and must not end up as a
    // character within a line.
    for (int i = 0; i < L.Buffer()->Count(); ++i)
      EXPECT_FALSE(L.Buffer()->Strings(i).contains(u'\r')) << "line " << i << " holds a carriage return";
    EXPECT_EQ(Bookmark(L, 9), L.Buffer()->IndexOf(QStringLiteral("  Result := inherited Foo(A);")));
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AddMethodToAnInterfaceWritesNoImplementationNorBookmark) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("interface"), QStringLiteral("procedure Stop;"),
                                     [](TMethodItem& M) { M.SetName(QStringLiteral("Run")); });
  // Bookmark 9 marks the first statement of a new implementation. With no implementation there is
  // nothing to mark, so the helper must report -1.
  golden.Verify = [](TTextModuleLink& L) { EXPECT_EQ(Bookmark(L, 9), -1); };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AddAbstractMethodWritesNoImplementationNorBookmark) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("abstract"), QStringLiteral("function Foo(A: Integer)"),
                                     [](TMethodItem& M) {
                                       M.SetName(QStringLiteral("Bar"));
                                       // The method sits in an ordinary class, so it is this flag
                                       // alone that keeps the implementation from being written.
                                       M.SetIsAbstract(true);
                                     });
  golden.Verify = [](TTextModuleLink& L) { EXPECT_EQ(Bookmark(L, 9), -1); };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

// "tfoo" equals the class name TFoo when case is ignored, as Pascal does, so it is refused and
// NewMethod is proposed. The first round accepts and writes that method, so the second finds the
// name taken and gets NewMethod1.
TEST_F(JarnexEditorTest, AddMethodNamedLikeTheClassBecomesNewMethodThenNewMethod1) {
  Link(Sections);
  QStringList proposed;
  for (int run = 0; run < 2; ++run) {
    TEditorScripts::Add(etMethodItem, [&proposed](TEditable& Part) {
      proposed << dynamic_cast<TMethodItem&>(Part).Name();
      return true;
    });
    // Looked up again in each round, because the text is parsed anew after the first method is
    // written and the earlier pointer may belong to a replaced tree.
    auto* c = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFoo")));
    ASSERT_NE(c, nullptr);
    Jarnex(*CurrentLink()).AddMember(c, ckMethod, QStringLiteral("tfoo"));
  }
  EXPECT_EQ(proposed, (QStringList{QStringLiteral("NewMethod"), QStringLiteral("NewMethod1")}));
}

TEST_F(JarnexEditorTest, AddMethodStoresTheChosenVisibilityForClassesOnly) {
  Link(Sections);
  Cursor(*CurrentLink(), QStringLiteral("TEmpty = class"));
  TEditorScripts::Add(etMethodItem, [](TEditable& Part) {
    dynamic_cast<TMethodItem&>(Part).SetVisibility(scPrivate);
    return true;
  });
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  // The visibility set in the dialog, not the one it opened with, is what the option holds after
  // the command.
  EXPECT_EQ(CurrentLink()->Editor()->Options()->AddMethodVisibility(), scPrivate);
}

TEST_F(JarnexEditorTest, CancelledMethodDialogWritesNothing) {
  Link(Sections);
  const QStringList before = Lines();
  Cursor(*CurrentLink(), QStringLiteral("procedure Alpha;"));
  TEditorScripts::Add(etMethodItem, [](TEditable&) { return false; });
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  EXPECT_EQ(Lines(), before);
  // A batch left open would hold back later parses, as
  // AParseAskedForInsideABatchIsMadeWhenTheBatchCloses shows, so cancelling has to close it too.
  EXPECT_FALSE(CurrentLink()->Synchronizer()->Editing()) << "the batch closed";
}

// --- "Add Field" ----------------------------------------------------------------------------------

TEST_F(JarnexEditorTest, AddFieldToAnEmptyClassWritesItsPrivateSection) {
  // The cursor goes one line below the class heading, and the empty script leaves the field's
  // name, type and visibility as proposed.
  EXPECT_TRUE(RunGolden(Sections, AddFieldCase(QStringLiteral("field"), QStringLiteral("TEmpty = class"), {}, 1)));
}

TEST_F(JarnexEditorTest, AddClassVariableWritesItsSectionKeyword) {
  // Just the field kind is changed; name and type stay as proposed. The kind is what calls for the
  // "class var" section.
  EXPECT_TRUE(RunGolden(Sections, AddFieldCase(QStringLiteral("classvar"), QStringLiteral("TEmpty = class"),
                                               [](TFieldItem& F) { F.SetFieldKind(fkStatic); })));
}

// A field whose sorted place is before the first of its group, which shares its line with the
// section or visibility keyword, goes after that field: before it, it would leave the section.
TEST_F(JarnexEditorTest, AFieldSortedBeforeOneOnTheKeywordsLineStaysInTheSection) {
  const QString Fixture = QStringLiteral("members/classvar_line.pas");
  EXPECT_TRUE(RunGolden(Fixture, AddFieldCase(QStringLiteral("classvar"), QStringLiteral("TShared = class"),
                                              [](TFieldItem& F) {
                                                F.SetName(QStringLiteral("FAlpha"));
                                                F.SetFieldKind(fkStatic);
                                                F.SetVisibility(scPrivate);
                                              })));
  EXPECT_TRUE(RunGolden(Fixture, AddFieldCase(QStringLiteral("inline"), QStringLiteral("TInline = class"),
                                              [](TFieldItem& F) {
                                                F.SetName(QStringLiteral("FAge"));
                                                F.SetVisibility(scPrivate);
                                              })));
}

// A class in short form has no "end" and so no place for a member. The body comes first: the hint
// moves from the heading to behind the new "end", while the trailing comment stays on the heading.
TEST_F(JarnexEditorTest, AddFieldToADeprecatedClassInShortFormGivesItABodyFirst) {
  Link(QStringLiteral("members/positions.pas"));
  Cursor(*CurrentLink(), QStringLiteral("TOld = class"));
  // No answer is registered, so the field is written with the proposed name and type, FField:
  // Integer.
  CurrentLink()->Editor()->AddMemberAtCurLine(ckField);
  const QStringList lines = CurrentLink()->Buffer()->ToStringList();
  const QStringList expected = {QStringLiteral("  TOld = class(TBase) // legacy"), QStringLiteral("  private"),
                                QStringLiteral("    FField: Integer;"), QStringLiteral("  end deprecated 'use TNew';"),
                                QString(), QStringLiteral("implementation")};
  EXPECT_EQ(lines.mid(44, 6), expected) << lines.join(u'|').toStdString();
  // The re-parse after the batch reads the class with its body and its hint after "end".
  auto* old = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TOld")));
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->Normalized());
  EXPECT_EQ(old->DeprecatedInfo(), QStringLiteral("'use TNew'"));
  EXPECT_EQ(old->EndLine(), 47);
}

// The cursor is on Total in an assignment. As the name isn't declared anywhere the editor can see,
// it becomes the new field's name, and the empty script accepts it.
TEST_F(JarnexEditorTest, AddFieldProposesTheAssignedUndeclaredIdentifier) {
  EXPECT_TRUE(RunGolden(Sections, AddFieldCase(QStringLiteral("total"), QStringLiteral("Total :="), {})));
}

TEST_F(JarnexEditorTest, AddFieldLeavesTheNameOfAnExistingMember) {
  Link(Sections);
  QStringList proposed;
  for (int run = 0; run < 2; ++run) {
    TEditorScripts::Add(etFieldItem, [&proposed](TEditable& Part) {
      proposed << dynamic_cast<TFieldItem&>(Part).Name();
      // Accepting matters: the first round has to write Total, so that it is an existing member in
      // the second.
      return true;
    });
    // The statement is searched for again, because the field written in the class above has moved
    // it down.
    Cursor(*CurrentLink(), QStringLiteral("Total :="));
    CurrentLink()->Editor()->AddMemberAtCurLine(ckField);
  }
  // The second time the statement names a member: the name is not taken from it, and the
  // identifier at the cursor (the host's selected text) is made unique.
  EXPECT_EQ(proposed, (QStringList{QStringLiteral("Total"), QStringLiteral("Total1")}));
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// --- positions and sections -----------------------------------------------------------------------

struct TPositionCase {
  // Becomes the name of the test in the generated suite, so it must be unique and made of letters
  // and digits.
  const char* Name;
  // Relative to the folder "members/"; a fixture elsewhere is reached with "../".
  const char* Fixture;
  // An empty name means that the case needs no class, and Position then gets a null C.
  const char* ClassName;
  // Returns a line counted from 0. It may merely ask for a position, or write to the text itself,
  // as the cases for NormalizeClass and InsertVisibility do.
  std::function<int(TJarnexEditor& Editor, TClassItem* C)> Position;
  int ExpectedLine;
  // Lines that must read so afterwards (written lines and their neighbours), and the number
  // of lines written.
  std::vector<std::pair<int, const char*>> Text;
  // The growth of the buffer in lines, 0 for a case that just asks for a position. It catches
  // stray writes that the compared lines in Text would miss.
  int Written;
};

class JarnexPositions : public JarnexEditorTest, public ::testing::WithParamInterface<TPositionCase> {};

TEST_P(JarnexPositions, LineAndWrittenText) {
  const TPositionCase& c = GetParam();
  Link(QStringLiteral("members/") + QString::fromUtf8(c.Fixture));
  const int before = CurrentLink()->Buffer()->Count();
  auto* cls = dynamic_cast<TClassItem*>(FindItem(QString::fromUtf8(c.ClassName)));
  // Tests the first character, so for an empty class name the null result of the cast is accepted.
  if (*c.ClassName) {
    ASSERT_NE(cls, nullptr);
  }
  auto& editor = Jarnex(*CurrentLink());
  // Neither a line nor the usual -1 for "none", so a value that was never assigned can't pass for
  // a result.
  int line = -2;
  {
    // Holds back the re-parse while Position works on cls. The batch closes at the end of the
    // block, before the text is compared; after that the tree may be a new one, and cls isn't used
    // again.
    TModuleEditBatch batch(editor);
    line = c.Position(editor, cls);
  }
  EXPECT_EQ(line, c.ExpectedLine);
  EXPECT_EQ(CurrentLink()->Buffer()->Count() - before, c.Written);
  for (const auto& [index, text] : c.Text)
    EXPECT_EQ(CurrentLink()->Buffer()->Strings(index), QString::fromUtf8(text)) << "line " << index;
}

// The place for a public method. The cases vary the kind and the name, the two things that decide
// the order within a section.
int MethodAt(TJarnexEditor& E, TClassItem* C, TMethodKind Kind, const char* Name) {
  return E.DefMethodInsPosSign(C, scPublic, Kind, QString::fromUtf8(Name));
}

// Builds a class item that belongs to no module. The caller owns it; in the table the temporary
// lives until the end of the full expression, long enough for DefClassInsPos to read it.
std::unique_ptr<TClassItem> NewClass(const char* Name, TVisibility Vis) {
  auto c = std::make_unique<TClassItem>();
  c->SetName(QString::fromUtf8(Name));
  c->SetVisibility(Vis);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JarnexPositions,
    ::testing::Values(
        TPositionCase{"BetweenAAndC", "positions.pas", "TSorted",
                      [](TJarnexEditor& E, TClassItem* C) { return MethodAt(E, C, mkProcedure, "B"); }, 8,
                      {{7, "    procedure A;"}}, 0},
        TPositionCase{"AfterC", "positions.pas", "TSorted",
                      [](TJarnexEditor& E, TClassItem* C) { return MethodAt(E, C, mkProcedure, "Z"); }, 9, {}, 0},
        TPositionCase{"AfterAInUnsortedRun", "positions.pas", "TUnsorted",
                      [](TJarnexEditor& E, TClassItem* C) { return MethodAt(E, C, mkProcedure, "B"); }, 15,
                      {{14, "    procedure A;"}}, 0},
        TPositionCase{"ConstructorBeforeProcedures", "positions.pas", "TKinds",
                      [](TJarnexEditor& E, TClassItem* C) { return MethodAt(E, C, mkConstructor, "Init"); }, 20,
                      {{20, "    procedure Run;"}}, 0},
        TPositionCase{"OperatorAfterFunctions", "positions.pas", "TKinds",
                      [](TJarnexEditor& E, TClassItem* C) { return MethodAt(E, C, mkOperator, "Add"); }, 22,
                      {{21, "    function Calc: Integer;"}}, 0},
        TPositionCase{"PropertyBeforeTheFirstEvent", "positions.pas", "TEvents",
                      [](TJarnexEditor& E, TClassItem* C) {
                        return E.DefPropertyInsPosSign(C, scPublic, ckProperty, QStringLiteral("Size"));
                      },
                      29, {{29, "    property OnChange: TNotifyEvent read FOnChange write FOnChange;"}}, 0},
        TPositionCase{"MethodBeforeTheProperties", "positions.pas", "TNoMethods",
                      [](TJarnexEditor& E, TClassItem* C) { return MethodAt(E, C, mkProcedure, "Go"); }, 34,
                      {{34, "    property Value: Integer read FValue;"}}, 0},
        TPositionCase{"SortedImplementationIgnoresARunBrokenByAnotherClass", "positions.pas", "TSorted",
                      [](TJarnexEditor& E, TClassItem* C) {
                        TMethodItem m;
                        m.SetName(QStringLiteral("B"));
                        m.SetMethodKind(mkProcedure);
                        return E.DefMethodImplInsPos(C, &m);
                      },
                      56, {{56, "procedure TSorted.C;"}}, 0},
        TPositionCase{"ClassBeforeItsDescendant", "positions.pas", "TSorted",
                      [](TJarnexEditor& E, TClassItem*) {
                        return E.DefClassInsPos(NewClass("TBase", scPublic).get());
                      },
                      44, {{44, "  TOld = class(TBase) deprecated 'use TNew'; // legacy"}}, 0},
        TPositionCase{"PrivateClassBelowTheResourceDirective", "../procs/form_unit.pas", "TForm1",
                      [](TJarnexEditor& E, TClassItem*) {
                        return E.DefClassInsPos(NewClass("THelper", scPrivate).get());
                      },
                      17, {{16, "{$R *.dfm}"}}, 0},
        TPositionCase{"ForwardDeclarationBeforeTheFirstInterfaceClass", "positions.pas", "TSorted",
                      [](TJarnexEditor& E, TClassItem*) { return E.DefClassForwardDeclInsPos(); }, 5,
                      {{5, "  TSorted = class"}}, 0},
        TPositionCase{"ForwardDeclarationAfterTheUsesClauseWithoutTypes", "uses_only.pas", "",
                      [](TJarnexEditor& E, TClassItem*) { return E.DefClassForwardDeclInsPos(); }, 6,
                      {{5, "  Classes;"}}, 0},
        TPositionCase{"NormalizeClassClosesTheShortForm", "positions.pas", "TOld",
                      [](TJarnexEditor& E, TClassItem* C) {
                        // "TOld = class(TBase) deprecated 'use TNew'; // legacy", as parsed.
                        EXPECT_FALSE(C->Normalized());
                        EXPECT_EQ(C->DeprecatedInfo(), QStringLiteral("'use TNew'"));
                        E.NormalizeClass(C);
                        return C->EndLine();
                      },
                      45,
                      {{44, "  TOld = class(TBase) // legacy"}, {45, "  end deprecated 'use TNew';"}, {46, ""},
                       {47, "implementation"}},
                      1},
        TPositionCase{"PublicBetweenPrivateAndPublished", "positions.pas", "TVis",
                      [](TJarnexEditor& E, TClassItem* C) { return E.InsertVisibility(C, scPublic)->LineNr(); }, 40,
                      {{39, "    FA: Integer;"}, {40, "  public"}, {41, "  published"}}, 1}),
    [](const ::testing::TestParamInfo<TPositionCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// --- snippets, overload marks, failures, nested event loops ------------------------------------

TEST_F(JarnexEditorTest, SnippetAddedToThreeSelectedMethodsReachesAllThree) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("snippet");
  golden.Command = [this](TTextModuleLink& L) {
    TList selection;
    // Out of line order: the editor sorts them and writes from the last.
    for (const char* name : {"Gamma", "Run", "Alpha"}) {
      // The names are spread over two classes, so both are searched, and found stays null when
      // neither has the method.
      TCodeItem* found = nullptr;
      for (const char* cls : {"TFoo", "TPub"}) {
        auto* c = FindItem(QString::fromUtf8(cls));
        int index = -1;
        if (c && c->FindChildOnName(QString::fromUtf8(name), index)) found = c->Children(index);
      }
      // A fatal assertion returns from this lambda alone: the snippet is then not added, but
      // RunGolden goes on.
      ASSERT_NE(found, nullptr) << name;
      selection.Add(found);
    }
    // The entity insight bar's way in.
    EntityInsightModuleEditor(L.Editor())
        ->AddImplementationSnippet(&selection, QStringLiteral("Call inherited / base method"));
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, OverloadMarksKeepTheCommentBehindTheRewrittenHeading) {
  TGoldenCase golden = AddMethodCase(QStringLiteral("mark"), QStringLiteral("procedure Add"), [](TMethodItem& M) {
    M.SetName(QStringLiteral("Add"));
    M.SetParameters(QStringLiteral("A: Double"));
    M.SetDirective(pdOverload, true);
    // The directive above marks the new method itself. This asks for the mark on the existing Add
    // too, which means rewriting its heading, and the comment behind that heading has to survive.
    dynamic_cast<TMethodInfoItem&>(M).SetMarkOverload(true);
  });
  EXPECT_TRUE(RunGolden(QStringLiteral("members/overload.pas"), golden));
}

TEST_F(JarnexEditorTest, BookmarkGoesOnTheFirstStatementLineBelowAWrappedHeading) {
  Link(Sections);
  // Unwrapped, the heading would be 71 characters long, well over 40, so it must take more than
  // one line. The bookmark can't then be found by a fixed distance from the heading.
  CurrentLink()->Editor()->Options()->SetWrapMargin(40);
  Cursor(*CurrentLink(), QStringLiteral("procedure Alpha;"));
  TEditorScripts::Add(etMethodItem, [](TEditable& Part) {
    auto& m = dynamic_cast<TMethodItem&>(Part);
    m.SetName(QStringLiteral("Beta"));
    m.SetParameters(QStringLiteral("const First, Second: Integer; const Third: string"));
    return true;
  });
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  const QStringList lines = Lines();
  // indexOf with a regular expression has to match the whole line, hence the ".*" for whatever
  // part of the parameters stays on the first line.
  const int heading = static_cast<int>(lines.indexOf(QRegularExpression(QStringLiteral("procedure TFoo\\.Beta.*"))));
  ASSERT_GE(heading, 0) << lines.join(u'\n').toStdString();
  // Searched from the heading on, since the methods above have a "begin" of their own.
  const int begin = static_cast<int>(lines.indexOf(QStringLiteral("begin"), heading));
  // An unwrapped heading would have "begin" directly below it, at heading + 1; anything greater
  // shows that the heading wrapped.
  ASSERT_GT(begin, heading + 1) << "the heading wraps";
  EXPECT_EQ(Bookmark(*CurrentLink(), 9), begin + 1);
  EXPECT_EQ(lines[begin + 1], QStringLiteral("  // TODO -cKv: TFoo.Beta default body inserted"));
}

TEST_F(JarnexEditorTest, AFailedImplementationWriteLeavesNoChildBehind) {
  Link(Sections);
  auto& editor = Jarnex(*CurrentLink());
  auto* c = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFoo")));
  ASSERT_NE(c, nullptr);
  TMethodItem m;
  m.SetName(QStringLiteral("Beta"));
  m.SetParentRef(c);
  const QStringList before = Lines();
  TModuleEditBatch batch(editor);
  const int children = editor.Module()->ChildCount();
  // The line lies ten beyond the end of the text, so the write fails after the command has begun.
  // The implementation item made for it must then leave the module again, and the method must not
  // keep a link to it.
  EXPECT_ANY_THROW(editor.AddMethodImpl(c, &m, true, before.size() + 10, QString()));
  EXPECT_EQ(editor.Module()->ChildCount(), children) << "the new implementation went again";
  EXPECT_EQ(m.Impl(), nullptr);
}

TEST_F(JarnexEditorTest, ADialogRunningTheEventLoopDuringAReparseSeesNoSwap) {
  // The empty script is a placeholder and is replaced below before the case runs. The case shares
  // its name and its edit with the first "Add Method" test, as the outcome must be the same with a
  // parse going on in between.
  TGoldenCase golden = AddMethodCase(QStringLiteral("beta"), QStringLiteral("procedure Alpha;"), {});
  golden.Script = [this](TScriptedAnswerer&) {
    TEditorScripts::Add(etMethodItem, [this](TEditable& Part) {
      TTextModuleLink& link = *CurrentLink();
      TModuleItem* tree = link.Module().get();
      const int parses = link.ParseCount();
      // A new tree is ready while the dialog's event loop runs.
      link.Reparse();
      // Lets a finished parse be delivered now, in the middle of the command. The command still
      // holds items of the current tree, which a swap would leave dangling, so neither the tree
      // nor the parse count may change.
      QCoreApplication::processEvents();
      EXPECT_EQ(link.Module().get(), tree) << "the tree swapped under the command";
      EXPECT_EQ(link.ParseCount(), parses);
      dynamic_cast<TMethodItem&>(Part).SetName(QStringLiteral("Beta"));
      return true;
    });
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
}

TEST_F(JarnexEditorTest, AParseAskedForInsideABatchIsMadeWhenTheBatchCloses) {
  Link(Sections);
  TTextModuleLink& link = *CurrentLink();
  const int parses = link.ParseCount();
  {
    TModuleEditBatch batch(*link.Editor());
    link.Synchronizer()->MarkDirty();
    // Even a forced synchronization waits while a batch is open. The request isn't lost: closing
    // the batch makes exactly one parse.
    link.Synchronizer()->ForceSynchronization();
    EXPECT_EQ(link.ParseCount(), parses) << "no swap inside the batch";
  }
  EXPECT_EQ(link.ParseCount(), parses + 1) << "the parse waited for the close";
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// --- default bodies -------------------------------------------------------------------------------

struct TDefaultBodyCase {
  // The name of the method, not of the test: names repeat in the table, so the tests are named by
  // their index.
  const char* Name;
  TClassKind ClassKind;
  TMethodKind Kind;
  bool ClassMethod;
  TBindingKind Binding;
  const char* Parameters;
  // The exact text expected, including the carriage return that ends an inherited call.
  const char* Body;
};

class JarnexDefaultBodies : public JarnexEditorTest, public ::testing::WithParamInterface<TDefaultBodyCase> {};

TEST_P(JarnexDefaultBodies, InheritedCallOrResult) {
  const TDefaultBodyCase& c = GetParam();
  // Needed just to get an editor; the class and the method below are built by hand and never enter
  // the linked text.
  Link(Sections);
  auto cls = std::make_unique<TClassItem>();
  cls->SetName(QStringLiteral("TThing"));
  cls->SetClassKind(c.ClassKind);
  TMethodItem m;
  // The method reaches its class, and with it the class kind that decides on an inherited call,
  // through this reference. cls is declared first and so outlives m.
  m.SetParentRef(cls.get());
  m.SetName(QString::fromUtf8(c.Name));
  m.SetMethodKind(c.Kind);
  m.SetIsClassMethod(c.ClassMethod);
  m.SetBindingKind(c.Binding);
  m.SetParameters(QString::fromUtf8(c.Parameters));
  // Initialize gets a result type here as well, so its empty body in the table can't be put down
  // to a missing type.
  if (c.Kind == mkFunction || c.Kind == mkOperator) m.SetDataName(QStringLiteral("Integer"));
  EXPECT_EQ(Jarnex(*CurrentLink()).GetDefaultMethodBody(&m), QString::fromUtf8(c.Body));
}

// In a class, constructors, destructors and overriding functions call the inherited method, and
// "A, B: Integer" becomes "(A, B)". A class constructor gets no body, and a virtual function that
// overrides nothing gets an open "Result := ;". A record has no ancestor, so even bkOverride gives
// no inherited call there.
INSTANTIATE_TEST_SUITE_P(
    Table, JarnexDefaultBodies,
    ::testing::Values(TDefaultBodyCase{"Create", clClass, mkConstructor, false, bkStatic, "", "inherited;\r"},
                      TDefaultBodyCase{"Create", clClass, mkConstructor, true, bkStatic, "", ""},
                      TDefaultBodyCase{"Destroy", clClass, mkDestructor, false, bkOverride, "", "inherited;\r"},
                      TDefaultBodyCase{"Foo", clClass, mkFunction, false, bkOverride, "A, B: Integer",
                                       "Result := inherited Foo(A, B);\r"},
                      TDefaultBodyCase{"Foo", clClass, mkFunction, false, bkVirtual, "", "Result := ;"},
                      TDefaultBodyCase{"Run", clClass, mkProcedure, false, bkStatic, "", ""},
                      TDefaultBodyCase{"Foo", clRecord, mkFunction, false, bkOverride, "", "Result := ;"},
                      TDefaultBodyCase{"Create", clRecord, mkConstructor, false, bkStatic, "", ""},
                      TDefaultBodyCase{"Add", clRecord, mkOperator, true, bkStatic, "A, B: TThing", "Result := ;"},
                      TDefaultBodyCase{"Initialize", clRecord, mkOperator, true, bkStatic, "out A: TThing", ""}),
    [](const ::testing::TestParamInfo<TDefaultBodyCase>& Info) { return "Case" + std::to_string(Info.index); });

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// --- proposals of the dialogs ---------------------------------------------------------------------

TEST_F(JarnexEditorTest, AddMethodProposals) {
  Link(QStringLiteral("members/detect.pas"));
  struct TProposal {
    QString Name;
    QString Parameters;
    TVisibility Visibility;
  };
  // Opens the dialog at the given text, notes what it proposes and cancels. As nothing is written,
  // the calls that follow see the same text and don't depend on their order.
  const auto propose = [this](const QString& At) {
    TProposal result;
    TEditorScripts::Add(etMethodItem, [&result](TEditable& Part) {
      auto& m = dynamic_cast<TMethodItem&>(Part);
      result = {m.Name(), m.Parameters(), m.Visibility()};
      return false;
    });
    Cursor(*CurrentLink(), At);
    CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
    return result;
  };
  const TProposal call = propose(QStringLiteral("Compute("));
  EXPECT_EQ(call.Name, QStringLiteral("Compute")) << "the undeclared routine called at the cursor";
  EXPECT_FALSE(call.Parameters.isEmpty()) << "its two arguments become parameters";
  EXPECT_EQ(propose(QStringLiteral("procedure Existing;")).Visibility, scProtected)
      << "the section holding the cursor";
  EXPECT_EQ(propose(QStringLiteral("procedure Go;")).Visibility, scPublic);
}

TEST_F(JarnexEditorTest, AddFieldInARecordHelperProposesAClassVariable) {
  Link(QStringLiteral("members/detect.pas"));
  // Starts with the opposite of the expected kind, so fkStatic can only have come from the
  // dialog's item.
  TFieldKind kind = fkInstance;
  TEditorScripts::Add(etFieldItem, [&kind](TEditable& Part) {
    kind = dynamic_cast<TFieldItem&>(Part).FieldKind();
    return true;
  });
  Cursor(*CurrentLink(), QStringLiteral("function Twice"));
  CurrentLink()->Editor()->AddMemberAtCurLine(ckField);
  // A record helper can't hold instance fields in Pascal, so a class variable is the kind of field
  // that can be proposed here.
  EXPECT_EQ(kind, fkStatic);
  const QStringList lines = Lines();
  const int heading = static_cast<int>(lines.indexOf(QStringLiteral("  THelp = record helper for Integer")));
  ASSERT_GE(heading, 0);
  // Looks at the heading and the four lines below it, so a "class var" in another class further on
  // doesn't count.
  EXPECT_TRUE(lines.mid(heading, 5).contains(QStringLiteral("  class var"))) << lines.join(u'\n').toStdString();
}

}  // namespace
}  // namespace kyx::test
