// The class member editor's in-place changes of selected members: visibility moves with their
// documentation lines and the comments behind their code, and the refusals that leave the
// text as it was.
#include "Editing/EditResults.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <optional>

namespace kyx::test {
namespace jarnex_insight {

const QString InsightChanges = QStringLiteral("changes/changes.pas");

class JarnexInsightTest : public JarnexMemberEditorTest {
protected:
  // The members of the class named ClassName, by name, in the current link's model.
  TList InsightSelection(const QString& ClassName, const QStringList& Names) const {
    TList selection;
    TClassItem* c = ClassNamed(ClassName);
    if (!c) {
      ADD_FAILURE() << "no class " << ClassName.toStdString();
      return selection;
    }
    for (const QString& name : Names) {
      TCodeItem* found = nullptr;
      for (int i = 0; i < c->ChildCount() && !found; ++i)
        if (c->Children(i)->Name() == name) found = c->Children(i);
      if (!found) ADD_FAILURE() << "no member " << name.toStdString();
      else selection.Add(found);
    }
    return selection;
  }

  // The message of the EKvToolsException the command raises; empty when none.
  static QString InsightRefusal(const std::function<void()>& Command) {
    try {
      Command();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return {};
  }
};

TEST_F(JarnexInsightTest, ChangeVisibilityMovesFieldsThenMethodsIntoANewPublicPart) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("public");
  golden.Command = [this](TTextModuleLink& L) {
    // The method is selected first: the fields are still written before it.
    TList selection = InsightSelection(QStringLiteral("TStock"),
                                       {QStringLiteral("Recount"), QStringLiteral("FAlpha"), QStringLiteral("FCount")});
    ASSERT_EQ(selection.Count(), 3);
    Jarnex(L).ChangeVisibility(&selection, scPublic);
  };
  golden.Verify = [](TTextModuleLink& L) {
    const TIntList& members = *L.Editor()->EditResult()->MemberLines();
    ASSERT_EQ(members.Count(), 3);
    QStringList written;
    for (int i = 0; i < members.Count(); ++i) written << L.Buffer()->Strings(members.Values(i)).trimmed();
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("FAlpha: Integer;"), QStringLiteral("FCount: Integer; // items"),
                                    QStringLiteral("procedure Recount;")}));
  };
  EXPECT_TRUE(RunGolden(InsightChanges, golden));
  // The model follows the text: the moved members are public now.
  TClassItem* c = ClassNamed(QStringLiteral("TStock"));
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < c->ChildCount(); ++i) {
    const QString name = c->Children(i)->Name();
    if (name == QStringLiteral("FAlpha") || name == QStringLiteral("FCount") || name == QStringLiteral("Recount")) {
      EXPECT_EQ(c->Children(i)->Visibility(), scPublic) << name.toStdString();
    }
  }
}

TEST_F(JarnexInsightTest, ChangeVisibilityFocusesTheFirstMovedMemberOnlyWhenTheCursorStoodOnIt) {
  for (const bool onIt : {true, false}) {
    SCOPED_TRACE(onIt ? "cursor on FAlpha" : "cursor on FKeep");
    TTextModuleLink& link = Link(InsightChanges);
    PutCursor(link, onIt ? QStringLiteral("FAlpha") : QStringLiteral("FKeep"));
    TList selection = InsightSelection(QStringLiteral("TStock"), {QStringLiteral("FAlpha")});
    Jarnex(link).ChangeVisibility(&selection, scProtected);
    const TIntList& members = *link.Editor()->EditResult()->MemberLines();
    ASSERT_EQ(members.Count(), 1);
    EXPECT_EQ(link.Buffer()->Strings(members.Values(0)), QStringLiteral("    FAlpha: Integer;"));
    EXPECT_EQ(link.Editor()->EditResult()->EditorFocusLine(), onIt ? members.Values(0) : -1);
  }
}

TEST_F(JarnexInsightTest, ChangeVisibilityRefusalsLeaveTheTextUnchanged) {
  struct TCase {
    const char* Name;
    const char* ClassName;
    QStringList Members;
    TVisibility Vis;
    const char* Message;
  };
  const TCase cases[] = {
      {"already private", "TStock", {QStringLiteral("FAlpha"), QStringLiteral("Recount")}, scPrivate,
       "No members left to change visibility"},
      {"interface member made private", "IStock", {QStringLiteral("Refill")}, scPrivate,
       "This visibility is not allowed for this classifier"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TTextModuleLink& link = Link(InsightChanges);
    const QStringList before = link.Buffer()->ToStringList();
    TList selection = InsightSelection(QString::fromUtf8(tc.ClassName), tc.Members);
    ASSERT_EQ(selection.Count(), tc.Members.size());
    EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeVisibility(&selection, tc.Vis); }), QString::fromUtf8(tc.Message));
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }
}

TEST_F(JarnexInsightTest, ChangeVisibilityOfASelectionAcrossTwoClassesIsRefused) {
  TTextModuleLink& link = Link(InsightChanges);
  const QStringList before = link.Buffer()->ToStringList();
  TList selection = InsightSelection(QStringLiteral("TStock"), {QStringLiteral("FAlpha")});
  TList other = InsightSelection(QStringLiteral("IStock"), {QStringLiteral("Refill")});
  ASSERT_EQ(selection.Count() + other.Count(), 2);
  selection.Add(other.Get(0));
  EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeVisibility(&selection, scPublic); }),
            QStringLiteral("Cannot change visibility across multiple classifiers"));
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  // An empty selection does nothing.
  TList none;
  EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeVisibility(&none, scPublic); }), QString());
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

// --- field kinds -----------------------------------------------------------------------------------

TEST_F(JarnexInsightTest, ChangeFieldKindMovesTheFieldIntoASectionOfItsVisibility) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("const");
  golden.Command = [this](TTextModuleLink& L) {
    // FKeep is the other field of the section: it stays where it is.
    TList selection = InsightSelection(QStringLiteral("TStock"), {QStringLiteral("FCount"), QStringLiteral("Recount")});
    ASSERT_EQ(selection.Count(), 2);
    Jarnex(L).ChangeFieldKind(&selection, fkConst);
  };
  golden.Verify = [](TTextModuleLink& L) {
    const TIntList& members = *L.Editor()->EditResult()->MemberLines();
    ASSERT_EQ(members.Count(), 1);
    EXPECT_EQ(L.Buffer()->Strings(members.Values(0)), QStringLiteral("    FCount: Integer; // items"));
    EXPECT_EQ(L.Editor()->EditResult()->EditorFocusLine(), members.Values(0));
  };
  EXPECT_TRUE(RunGolden(InsightChanges, golden));
}

TEST_F(JarnexInsightTest, ChangeFieldKindRefusesFieldsOfTwoClassesAndSkipsFieldsOfThatKind) {
  TTextModuleLink& link = Link(InsightChanges);
  const QStringList before = link.Buffer()->ToStringList();
  TList selection = InsightSelection(QStringLiteral("TStock"), {QStringLiteral("FAlpha")});
  TList other = InsightSelection(QStringLiteral("TShelf"), {QStringLiteral("FTag")});
  ASSERT_EQ(selection.Count() + other.Count(), 2);
  selection.Add(other.Get(0));
  EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeFieldKind(&selection, fkStatic); }),
            QStringLiteral("Cannot change field in multiple classes at once"));
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  // Instance fields made instance fields: nothing left, nothing happens.
  TList same = InsightSelection(QStringLiteral("TStock"), {QStringLiteral("FAlpha"), QStringLiteral("FKeep")});
  EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeFieldKind(&same, fkInstance); }), QString());
  EXPECT_EQ(same.Count(), 0);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

// --- hint directives and calling conventions -------------------------------------------------------

const QString InsightDirectives = QStringLiteral("changes/directives.pas");

TEST_F(JarnexInsightTest, DirectiveChangesRewriteOnlyTheHeadingsThatDiffer) {
  struct TCase {
    const char* Name;
    const char* ClassName;
    QStringList Members;
    std::function<void(TJarnexEditor& Editor, TList& Selection)> Change;
  };
  const TCase cases[] = {
      // FOld already is "platform": only FLevel and Ratio change, and FLevel keeps its comment.
      {"platform", "TGauge", {QStringLiteral("FLevel"), QStringLiteral("FOld"), QStringLiteral("Ratio")},
       [](TJarnexEditor& E, TList& S) { E.ChangeHintDirectives(&S, THintDirectives{hdPlatform}); }},
      // Both methods are rewritten with the new convention; the field is no routine and stays.
      {"stdcall", "TGauge", {QStringLiteral("Changed"), QStringLiteral("FLevel"), QStringLiteral("Reset")},
       [](TJarnexEditor& E, TList& S) { E.ChangeCallConvention(&S, ccStdCall); }},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    golden.Command = [&](TTextModuleLink& L) {
      TList selection = InsightSelection(QString::fromUtf8(tc.ClassName), tc.Members);
      ASSERT_EQ(selection.Count(), tc.Members.size());
      tc.Change(Jarnex(L), selection);
    };
    EXPECT_TRUE(RunGolden(InsightDirectives, golden));
  }
}

TEST_F(JarnexInsightTest, DirectivesTheItemsAlreadyHaveChangeNothing) {
  TTextModuleLink& link = Link(InsightDirectives);
  const QStringList before = link.Buffer()->ToStringList();
  TList hints = InsightSelection(QStringLiteral("TGauge"), {QStringLiteral("FOld")});
  Jarnex(link).ChangeHintDirectives(&hints, THintDirectives{hdPlatform});
  EXPECT_EQ(hints.Count(), 0);
  TList conventions = InsightSelection(QStringLiteral("TGauge"), {QStringLiteral("Reset"), QStringLiteral("FLevel")});
  Jarnex(link).ChangeCallConvention(&conventions, ccDefault);
  EXPECT_EQ(conventions.Count(), 0);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

// --- type names ----------------------------------------------------------------------------------

const QString InsightRetype = QStringLiteral("changes/retype.pas");

TEST_F(JarnexInsightTest, ChangeTypeNameOfAPropertyRetypesItsAccessMembersInOneBatch) {
  struct TCase {
    const char* Name;
    const char* Property;
    const char* TypeName;
  };
  const TCase cases[] = {
      // The property, the getter's result and the setter's parameter in both headings, and
      // the state field (its comment behind the code stays).
      {"int64", "Count", "Int64"},
      // A property reading and writing its field takes the field along.
      {"state", "Name", "WideString"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    golden.Command = [&](TTextModuleLink& L) {
      TList selection = InsightSelection(QStringLiteral("TCounter"), {QString::fromUtf8(tc.Property)});
      ASSERT_EQ(selection.Count(), 1);
      Jarnex(L).ChangeTypeName(&selection, QString::fromUtf8(tc.TypeName));
    };
    golden.Verify = [](TTextModuleLink& L) {
      // One batch: one undo step takes the text back to the fixture's.
      L.Synchronizer()->UndoLastOperation();
      EXPECT_EQ(L.Buffer()->ToStringList(), ReadFixture(InsightRetype).Lines);
    };
    EXPECT_TRUE(RunGolden(InsightRetype, golden));
  }
}

TEST_F(JarnexInsightTest, ChangeTypeNameSwitchesRoutinesBetweenProcedureAndFunction) {
  struct TCase {
    const char* Name;
    QStringList Members;  // of TCounter
    const char* Type;     // module-level procedural type, or none
    const char* TypeName;
  };
  const TCase cases[] = {
      // The void type: a function and a function type become a procedure and a procedure type.
      {"void", {QStringLiteral("Total")}, "TCountEvent", ""},
      // A type name: a procedure becomes a function, in both headings.
      {"function", {QStringLiteral("Reset")}, nullptr, "Boolean"},
      // A method known only by its implementation gets a private declaration of the type.
      {"undeclared", {QStringLiteral("Measure")}, nullptr, "Int64"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    golden.Command = [&](TTextModuleLink& L) {
      TList selection = InsightSelection(QStringLiteral("TCounter"), tc.Members);
      ASSERT_EQ(selection.Count(), tc.Members.size());
      if (tc.Type) {
        TCodeItem* type = FindItem(QString::fromUtf8(tc.Type));
        ASSERT_NE(type, nullptr);
        selection.Add(type);
      }
      Jarnex(L).ChangeTypeName(&selection, QString::fromUtf8(tc.TypeName));
    };
    EXPECT_TRUE(RunGolden(InsightRetype, golden));
  }
}

TEST_F(JarnexInsightTest, ChangeTypeNameRefusesTheVoidTypeForFieldsPropertiesAndEvents) {
  struct TCase {
    const char* Member;
    const char* Message;
  };
  const TCase cases[] = {
      {"FName", "Unable to assign void type to Field"},
      {"Name", "Unable to assign void type to Property"},
      {"OnCount", "Unable to assign void type to Event"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Member);
    TTextModuleLink& link = Link(InsightRetype);
    const QStringList before = link.Buffer()->ToStringList();
    // The routine selected with it is left alone as well.
    TList selection = InsightSelection(QStringLiteral("TCounter"), {QStringLiteral("Total"), QString::fromUtf8(tc.Member)});
    ASSERT_EQ(selection.Count(), 2);
    EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeTypeName(&selection, QString()); }), QString::fromUtf8(tc.Message));
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }
}

TEST_F(JarnexInsightTest, ChangeTypeNameLeavesMembersOfThatTypeAlone) {
  TTextModuleLink& link = Link(InsightRetype);
  const QStringList before = link.Buffer()->ToStringList();
  TList selection = InsightSelection(QStringLiteral("TCounter"), {QStringLiteral("FName"), QStringLiteral("Name")});
  Jarnex(link).ChangeTypeName(&selection, QStringLiteral("string"));
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  TList none;
  Jarnex(link).ChangeTypeName(&none, QStringLiteral("Int64"));
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

TEST_F(JarnexInsightTest, ChangeTypeNameKeepsTheKindOfConstructorsDestructorsAndOperators) {
  const QStringList source{
      QStringLiteral("unit kinds;"), QStringLiteral(""), QStringLiteral("interface"), QStringLiteral(""),
      QStringLiteral("type"), QStringLiteral("  TPair = record"),
      QStringLiteral("    class operator Add(const A, B: TPair): TPair;"), QStringLiteral("  end;"), QStringLiteral(""),
      QStringLiteral("  TKeeper = class"), QStringLiteral("  public"), QStringLiteral("    constructor Create;"),
      QStringLiteral("    destructor Destroy; override;"), QStringLiteral("    function Total: Integer;"),
      QStringLiteral("  end;"), QStringLiteral(""), QStringLiteral("implementation"), QStringLiteral(""),
      QStringLiteral("class operator TPair.Add(const A, B: TPair): TPair;"), QStringLiteral("begin"),
      QStringLiteral("end;"), QStringLiteral(""), QStringLiteral("constructor TKeeper.Create;"), QStringLiteral("begin"),
      QStringLiteral("end;"), QStringLiteral(""), QStringLiteral("destructor TKeeper.Destroy;"), QStringLiteral("begin"),
      QStringLiteral("end;"), QStringLiteral(""), QStringLiteral("function TKeeper.Total: Integer;"),
      QStringLiteral("begin"), QStringLiteral("  Result := 0;"), QStringLiteral("end;"), QStringLiteral(""),
      QStringLiteral("end.")};
  struct TCase {
    const char* TypeName;
    QStringList Changed;  // "<line>=<text>"
  };
  const TCase cases[] = {
      // Only the function becomes a procedure; the operator keeps its result.
      {"", {QStringLiteral("13=    procedure Total;"), QStringLiteral("30=procedure TKeeper.Total;")}},
      // Only the function and the operator get the new result type.
      {"Int64",
       {QStringLiteral("6=    class operator Add(const A, B: TPair): Int64;"), QStringLiteral("13=    function Total: Int64;"),
        QStringLiteral("18=class operator TPair.Add(const A, B: TPair): Int64;"),
        QStringLiteral("30=function TKeeper.Total: Int64;")}},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.TypeName);
    TTextModuleLink& link = LinkText(source, QStringLiteral("kinds.pas"));
    TList selection = InsightSelection(QStringLiteral("TKeeper"),
                                       {QStringLiteral("Create"), QStringLiteral("Destroy"), QStringLiteral("Total")});
    TList pair = InsightSelection(QStringLiteral("TPair"), {QStringLiteral("Add")});
    ASSERT_EQ(selection.Count() + pair.Count(), 4);
    selection.Add(pair.Get(0));
    Jarnex(link).ChangeTypeName(&selection, QString::fromUtf8(tc.TypeName));
    QStringList expected = source;
    for (const QString& change : tc.Changed) expected[change.section(u'=', 0, 0).toInt()] = change.section(u'=', 1);
    EXPECT_EQ(link.Buffer()->ToStringList(), expected);
  }
}

TEST_F(JarnexInsightTest, ChangeTypeNameRewritesImplementationHeadingsThatDifferFromTheirDeclaration) {
  const QStringList source{
      QStringLiteral("unit heads;"), QStringLiteral(""), QStringLiteral("interface"), QStringLiteral(""),
      QStringLiteral("type"), QStringLiteral("  TKeeper = class"), QStringLiteral("  private"),
      QStringLiteral("    FCount: Integer;"), QStringLiteral("    function Total: Integer;"), QStringLiteral("  public"),
      QStringLiteral("    property Count: Integer read FCount write SetCount;"), QStringLiteral("  end;"),
      QStringLiteral(""), QStringLiteral("implementation"), QStringLiteral(""),
      QStringLiteral("procedure TKeeper.SetCount(const Value: Integer);"), QStringLiteral("begin"),
      QStringLiteral("  FCount := Value;"), QStringLiteral("end;"), QStringLiteral(""),
      QStringLiteral("function TKeeper.Total;"), QStringLiteral("begin"), QStringLiteral("  Result := 0;"),
      QStringLiteral("end;"), QStringLiteral(""), QStringLiteral("end.")};
  struct TCase {
    const char* Member;
    const char* TypeName;
    QStringList Changed;  // "<line>=<text>"
  };
  const TCase cases[] = {
      // The setter has no declaration: its implementation takes the new parameter type and
      // stays a procedure.
      {"Count", "Int64",
       {QStringLiteral("7=    FCount: Int64;"), QStringLiteral("10=    property Count: Int64 read FCount write SetCount;"),
        QStringLiteral("15=procedure TKeeper.SetCount(const Value: Int64);")}},
      // The implementation leaves the result type out: it becomes a procedure with its declaration.
      {"Total", "", {QStringLiteral("8=    procedure Total;"), QStringLiteral("20=procedure TKeeper.Total;")}},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Member);
    TTextModuleLink& link = LinkText(source, QStringLiteral("heads.pas"));
    TList selection = InsightSelection(QStringLiteral("TKeeper"), {QString::fromUtf8(tc.Member)});
    ASSERT_EQ(selection.Count(), 1);
    Jarnex(link).ChangeTypeName(&selection, QString::fromUtf8(tc.TypeName));
    QStringList expected = source;
    for (const QString& change : tc.Changed) expected[change.section(u'=', 0, 0).toInt()] = change.section(u'=', 1);
    EXPECT_EQ(link.Buffer()->ToStringList(), expected);
  }
}

// --- class ancestor ------------------------------------------------------------------------------

TEST_F(JarnexInsightTest, ChangeClassAncestorRewritesTheHeadingAndCompletesTheUsesClause) {
  CacheFixtureUnits({QStringLiteral("paste/widgets.pas")});
  struct TCase {
    const char* Name;
    const char* ClassName;
    const char* Ancestor;
  };
  const TCase cases[] = {
      // TWidget is declared in widgets, which joins the interface's uses clause.
      {"ancestor", "TGauge", "TWidget"},
      // A class in short form is written out in full first.
      {"short", "EGauge", "EAbort"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    golden.Command = [&](TTextModuleLink& L) {
      auto* c = ClassNamed(QString::fromUtf8(tc.ClassName));
      ASSERT_NE(c, nullptr);
      ClassModuleEditor(L.Editor())->ChangeClassAncestor(c, c->Ancestor(), QString::fromUtf8(tc.Ancestor));
    };
    golden.Verify = [&](TTextModuleLink& L) {
      TEditResult* result = L.Editor()->EditResult();
      ASSERT_GE(result->ContentsLine(), 0);
      EXPECT_TRUE(L.Buffer()->Strings(result->ContentsLine()).trimmed().startsWith(QString::fromUtf8(tc.ClassName) + QStringLiteral(" = class(")));
    };
    EXPECT_TRUE(RunGolden(InsightRetype, golden));
  }
}

// --- the form designer and methods known only by their implementation ------------------------------

const QString InsightForm = QStringLiteral("designer/form1.pas");

// The form designer of Form1: Button1 a component, Button1Click a handler, wired to
// Button1.OnClick when asked; visibility changes allowed or not.
void InsightScriptForm(TTextModuleLink& L, bool Wired, bool AllowVisibility) {
  TFakeDesignerInterface* designer = L.Designer();
  designer->SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
  designer->AddComponent(QStringLiteral("Button1"), QStringLiteral("TButton"), true);
  designer->AddEventHandler(QStringLiteral("Button1Click"));
  if (Wired) designer->AddWiring(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click"));
  designer->SetAllowChangeVisibility(AllowVisibility);
}

TEST_F(JarnexInsightTest, ChangeVisibilityLeavesTheDesignersMembersAloneUnlessItAllowsTheChange) {
  struct TCase {
    const char* Name;
    bool Wired;
    bool Allow;
    const char* Info;  // the information shown, none: nothing
  };
  const TCase cases[] = {
      // The component leaves the selection; the handler no component calls moves.
      {"visibility_unwired", false, false, "Info: Removed Components and/or Event Handlers from selection"},
      // A designer that allows the change lets the component and the wired handler move.
      {"visibility_allowed", true, true, nullptr},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    qsizetype heard = 0;
    golden.Command = [&](TTextModuleLink& L) {
      heard = Answerer().Messages().size();
      InsightScriptForm(L, tc.Wired, tc.Allow);
      TList selection = InsightSelection(QStringLiteral("TForm1"), {QStringLiteral("Button1"), QStringLiteral("Button1Click")});
      ASSERT_EQ(selection.Count(), 2);
      Jarnex(L).ChangeVisibility(&selection, scPublic);
    };
    golden.Verify = [&](TTextModuleLink&) {
      EXPECT_EQ(Answerer().Messages().mid(heard), tc.Info ? QStringList{QString::fromUtf8(tc.Info)} : QStringList());
    };
    EXPECT_TRUE(RunGolden(InsightForm, golden));
  }
}

TEST_F(JarnexInsightTest, DesignerMembersAloneInTheSelectionBlockTheChange) {
  struct TCase {
    const char* Name;
    QStringList Members;
    std::function<void(TJarnexEditor& Editor, TList& Selection)> Change;
  };
  const TCase cases[] = {
      {"visibility of a component and a wired handler", {QStringLiteral("Button1"), QStringLiteral("Button1Click")},
       [](TJarnexEditor& E, TList& S) { E.ChangeVisibility(&S, scPublic); }},
      {"type of a component", {QStringLiteral("Button1")},
       [](TJarnexEditor& E, TList& S) { E.ChangeTypeName(&S, QStringLiteral("TBitBtn")); }},
      {"result type of a wired handler", {QStringLiteral("Button1Click")},
       [](TJarnexEditor& E, TList& S) { E.ChangeTypeName(&S, QStringLiteral("Boolean")); }},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TTextModuleLink& link = Link(InsightForm);
    InsightScriptForm(link, true, false);
    const QStringList before = link.Buffer()->ToStringList();
    TList selection = InsightSelection(QStringLiteral("TForm1"), tc.Members);
    ASSERT_EQ(selection.Count(), tc.Members.size());
    EXPECT_EQ(InsightRefusal([&] { tc.Change(Jarnex(link), selection); }),
              QStringLiteral("Operation is blocked for Components and/or Event Handlers"));
    EXPECT_EQ(link.Buffer()->ToStringList(), before);
  }
}

TEST_F(JarnexInsightTest, AMethodKnownOnlyByItsImplementationGetsADeclaration) {
  struct TCase {
    const char* Name;
    QStringList Members;
    std::function<void(TJarnexEditor& Editor, TList& Selection)> Change;
    const char* Declared;  // the declaration line the edit result holds
    int MemberLines;
  };
  const TCase cases[] = {
      // Declared in the new part, written for it; the other member moves there.
      {"visibility", {QStringLiteral("Reset"), QStringLiteral("Measure")},
       [](TJarnexEditor& E, TList& S) { E.ChangeVisibility(&S, scProtected); }, "function Measure: Integer;", 2},
      // Nothing left to move once it is declared: no refusal.
      {"public", {QStringLiteral("Measure")}, [](TJarnexEditor& E, TList& S) { E.ChangeVisibility(&S, scPublic); },
       "function Measure: Integer;", 1},
      // Rewriting declarations from the model declares it privately; the others keep their text.
      {"declared", {QStringLiteral("Measure"), QStringLiteral("GetCount")},
       [](TJarnexEditor& E, TList& S) { E.UpdateDeclarations(&S); }, "function Measure: Integer;", 1},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    golden.Command = [&](TTextModuleLink& L) {
      TList selection = InsightSelection(QStringLiteral("TCounter"), tc.Members);
      ASSERT_EQ(selection.Count(), tc.Members.size());
      for (int i = 0; i < selection.Count(); ++i) {
        const auto* x = static_cast<const TCodeItem*>(selection.Get(i));
        if (x->Name() == QStringLiteral("Measure")) {
          EXPECT_LT(x->LineNr(), 0) << "the fixture declares Measure";
        }
      }
      tc.Change(Jarnex(L), selection);
    };
    golden.Verify = [&](TTextModuleLink& L) {
      const TIntList& members = *L.Editor()->EditResult()->MemberLines();
      ASSERT_EQ(members.Count(), tc.MemberLines);
      QStringList written;
      for (int i = 0; i < members.Count(); ++i) written << L.Buffer()->Strings(members.Values(i)).trimmed();
      EXPECT_TRUE(written.contains(QString::fromUtf8(tc.Declared))) << written.join(u'|').toStdString();
    };
    EXPECT_TRUE(RunGolden(InsightRetype, golden));
  }
}

// --- method directives -----------------------------------------------------------------------------

const QString InsightMethods = QStringLiteral("changes/methods.pas");

TEST_F(JarnexInsightTest, MethodDirectivesAddOrRemoveImplementationsAndRewriteHeadings) {
  struct TCase {
    const char* Name;
    const char* Member;
    TMethodDirectives Directives;
    TMethodDirectives Mask;
    std::optional<TModalResult> Answer;  // the answer to "Remove method Foo implementation?"
  };
  const TCase cases[] = {
      // Yes removes the implementation with the comment above it.
      {"abstract", "Foo", {pdAbstract}, {pdAbstract}, mrYes},
      // Any other answer comments the code out.
      {"commented", "Foo", {pdAbstract}, {pdAbstract}, mrNo},
      // No longer abstract: a default body.
      {"concrete", "Bar", {}, {pdAbstract}, std::nullopt},
      // The class keyword goes into both headings.
      {"class", "Baz", {pdClassMethod}, {pdClassMethod}, std::nullopt},
      // An implementation without code goes without a question.
      {"empty", "Empty", {pdAbstract}, {pdAbstract}, std::nullopt},
      // A static method made abstract becomes virtual, or the unit would not compile.
      {"static", "Plain", {pdAbstract}, {pdAbstract}, mrYes},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(tc.Name);
    golden.Script = [&tc](TScriptedAnswerer& A) {
      if (tc.Answer)
        A.Answer(QStringLiteral("Remove method %1 implementation?").arg(QString::fromUtf8(tc.Member)), *tc.Answer);
    };
    golden.Command = [&](TTextModuleLink& L) {
      TList selection = InsightSelection(QStringLiteral("TWorker"), {QString::fromUtf8(tc.Member)});
      ASSERT_EQ(selection.Count(), 1);
      Jarnex(L).ChangeMethodDirectives(&selection, tc.Directives, tc.Mask);
    };
    EXPECT_TRUE(RunGolden(InsightMethods, golden));
  }
}

TEST_F(JarnexInsightTest, MethodDirectivesDeclareAMethodKnownOnlyByItsImplementation) {
  TTextModuleLink& link =
      LinkText({QStringLiteral("unit extra;"), QString(), QStringLiteral("interface"), QString(), QStringLiteral("type"),
                QStringLiteral("  TWorker = class"), QStringLiteral("  public"), QStringLiteral("    procedure Foo;"),
                QStringLiteral("  end;"), QString(), QStringLiteral("implementation"), QString(),
                QStringLiteral("procedure TWorker.Foo;"), QStringLiteral("begin"), QStringLiteral("end;"), QString(),
                QStringLiteral("procedure TWorker.Extra;"), QStringLiteral("begin"), QStringLiteral("  Foo;"),
                QStringLiteral("end;"), QString(), QStringLiteral("end.")});
  TList selection = InsightSelection(QStringLiteral("TWorker"), {QStringLiteral("Extra")});
  ASSERT_EQ(selection.Count(), 1);
  ASSERT_LT(static_cast<TCodeItem*>(selection.Get(0))->LineNr(), 0);
  Jarnex(link).ChangeMethodDirectives(&selection, {pdClassMethod}, {pdClassMethod});
  const QStringList lines = link.Buffer()->ToStringList();
  EXPECT_TRUE(lines.contains(QStringLiteral("    class procedure Extra;"))) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("  private"))) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("class procedure TWorker.Extra;"))) << lines.join(u'\n').toStdString();
  const TIntList& members = *link.Editor()->EditResult()->MemberLines();
  ASSERT_EQ(members.Count(), 1);
  EXPECT_EQ(lines.value(members.Values(0)), QStringLiteral("    class procedure Extra;"));
}

TEST_F(JarnexInsightTest, MethodDirectivesTheRoutinesAlreadyHaveChangeNothing) {
  TTextModuleLink& link = Link(InsightMethods);
  const QStringList before = link.Buffer()->ToStringList();
  // Bar is abstract already, and a class is no routine.
  TList abstracts = InsightSelection(QStringLiteral("TWorker"), {QStringLiteral("Bar")});
  abstracts.Add(ClassNamed(QStringLiteral("TWorker")));
  Jarnex(link).ChangeMethodDirectives(&abstracts, {pdAbstract}, {pdAbstract});
  EXPECT_EQ(abstracts.Count(), 0);
  // Neither is a class method.
  TList plain = InsightSelection(QStringLiteral("TWorker"), {QStringLiteral("Foo"), QStringLiteral("Baz")});
  Jarnex(link).ChangeMethodDirectives(&plain, {}, {pdClassMethod});
  EXPECT_EQ(plain.Count(), 0);
  Jarnex(link).ChangeMethodDirectives(nullptr, {}, {pdClassMethod});
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

}  // namespace jarnex_insight
}  // namespace kyx::test
