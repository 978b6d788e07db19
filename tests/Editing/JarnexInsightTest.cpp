// The class member editor's in-place changes of selected members: visibility moves with their
// documentation lines and the comments behind their code, and the refusals that leave the
// text as it was.
#include "Editing/EditResults.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <optional>

namespace kyx::test {
namespace jarnex_insight {

const QString InsightChanges = QStringLiteral("changes/changes.pas");

// Supplies the two halves that the tests share: finding model items by name to make up a
// selection, and turning a refusal into a string that can be compared. A test usually copies the
// buffer with ToStringList first, runs the command, then compares the buffer with that copy.
class JarnexInsightTest : public JarnexMemberEditorTest {
protected:
  // The members of the class named ClassName, by name, in the current link's model.
  TList InsightSelection(const QString& ClassName, const QStringList& Names) const {
    // The list follows the order of Names, not the order of the class, so a test can choose which
    // member is selected first. It holds pointers to the model's own items.
    TList selection;
    TClassItem* c = ClassNamed(ClassName);
    if (!c) {
      // The failure is recorded without leaving the function, because a function that returns a
      // value cannot use the ASSERT macros. The caller gets an empty list and has to check its
      // count.
      ADD_FAILURE() << "no class " << ClassName.toStdString();
      return selection;
    }
    for (const QString& name : Names) {
      TCodeItem* found = nullptr;
      // The search ends at the first child of that name and compares case sensitively, so among
      // overloads only the first declared would be selected.
      for (int i = 0; i < c->ChildCount() && !found; ++i)
        if (c->Children(i)->Name() == name) found = c->Children(i);
      // A missing name is skipped, which leaves the list shorter than Names. This is why callers
      // compare Count() with the number of names before they run a command.
      if (!found) ADD_FAILURE() << "no member " << name.toStdString();
      else selection.Add(found);
    }
    return selection;
  }

  // The message of the EKvToolsException the command raises; empty when none.
  static QString InsightRefusal(const std::function<void()>& Command) {
    // Only EKvToolsException counts as a refusal. Any other exception passes through to the test
    // framework and fails the test instead of being compared as a message.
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
  // The selection is built inside the command because ClassNamed looks in the current link's
  // model, and the link is only at hand once the command is called.
  golden.Command = [this](TTextModuleLink& L) {
    // The method is selected first: the fields are still written before it.
    TList selection = InsightSelection(QStringLiteral("TStock"),
                                       {QStringLiteral("Recount"), QStringLiteral("FAlpha"), QStringLiteral("FCount")});
    // Inside a lambda ASSERT returns from the lambda only: the visibility change is skipped, while
    // the code that called the command goes on.
    ASSERT_EQ(selection.Count(), 3);
    Jarnex(L).ChangeVisibility(&selection, scPublic);
  };
  golden.Verify = [](TTextModuleLink& L) {
    // The edit result gives the members as line indexes into the changed buffer, so each value can
    // be passed to Strings() directly.
    const TIntList& members = *L.Editor()->EditResult()->MemberLines();
    ASSERT_EQ(members.Count(), 3);
    QStringList written;
    // Trimming and sorting make this check independent of indentation and of the order in which
    // the lines are reported. Upper case sorts before lower case, so the two fields come ahead of
    // "procedure Recount;".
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
  // Both passes move the same field and differ only in where the cursor stands. The fixture is
  // linked again in each pass, and the second expects the same move of one member as the first.
  for (const bool onIt : {true, false}) {
    SCOPED_TRACE(onIt ? "cursor on FAlpha" : "cursor on FKeep");
    TTextModuleLink& link = Link(InsightChanges);
    PutCursor(link, onIt ? QStringLiteral("FAlpha") : QStringLiteral("FKeep"));
    TList selection = InsightSelection(QStringLiteral("TStock"), {QStringLiteral("FAlpha")});
    Jarnex(link).ChangeVisibility(&selection, scProtected);
    const TIntList& members = *link.Editor()->EditResult()->MemberLines();
    ASSERT_EQ(members.Count(), 1);
    EXPECT_EQ(link.Buffer()->Strings(members.Values(0)), QStringLiteral("    FAlpha: Integer;"));
    // The focus line is -1 when the cursor was on another member, otherwise it is the line the
    // moved member now has, not the one it came from.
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
  // The two refusals have different grounds. In the first, both members already have the wanted
  // visibility, so none remains to be changed; in the second, the visibility itself does not suit
  // an interface.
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
    // A name that was not found would shrink the selection and could change which refusal comes,
    // so the count is settled before the message is compared.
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
  // One name was asked for in each class, so each list holds at most one item and a sum of 2 means
  // that both were found. A failed lookup gives 1 or 0 and stops the test before Get(0) reads an
  // empty list.
  ASSERT_EQ(selection.Count() + other.Count(), 2);
  selection.Add(other.Get(0));
  EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeVisibility(&selection, scPublic); }),
            QStringLiteral("Cannot change visibility across multiple classifiers"));
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  // An empty selection does nothing.
  TList none;
  // InsightRefusal returns an empty string when nothing was thrown, so comparing with QString()
  // states that the command raised no EKvToolsException.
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
    // Two members were selected but one line is reported: Recount is a method and has no field
    // kind to change.
    ASSERT_EQ(members.Count(), 1);
    // The line is compared untrimmed, so the four spaces of indentation and the comment behind the
    // field are both part of the check.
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
  // The second class's field joins the first list, so a single selection now spans TStock and
  // TShelf.
  selection.Add(other.Get(0));
  EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeFieldKind(&selection, fkStatic); }),
            QStringLiteral("Cannot change field in multiple classes at once"));
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  // Instance fields made instance fields: nothing left, nothing happens.
  TList same = InsightSelection(QStringLiteral("TStock"), {QStringLiteral("FAlpha"), QStringLiteral("FKeep")});
  EXPECT_EQ(InsightRefusal([&] { Jarnex(link).ChangeFieldKind(&same, fkInstance); }), QString());
  // The command works on the caller's list and takes out the fields that already have the kind.
  // Unlike ChangeVisibility, which refuses when no member is left, it then ends without a message.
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
    // The two commands take different argument types, so each case wraps its own call and the loop
    // below can treat them alike.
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
    // Capturing by reference is sound here because the golden case is run within the same loop
    // pass, while tc is still alive.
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
  // Both items drop out, for different reasons: Reset already has the default convention, and
  // FLevel is a field, which has no calling convention.
  TList conventions = InsightSelection(QStringLiteral("TGauge"), {QStringLiteral("Reset"), QStringLiteral("FLevel")});
  Jarnex(link).ChangeCallConvention(&conventions, ccDefault);
  EXPECT_EQ(conventions.Count(), 0);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

// --- method directives -----------------------------------------------------------------------------

const QString InsightMethods = QStringLiteral("changes/methods.pas");

TEST_F(JarnexInsightTest, MethodDirectivesAddOrRemoveImplementationsAndRewriteHeadings) {
  struct TCase {
    const char* Name;
    const char* Member;
    TMethodDirectives Directives;
    // Mask names the directives to be changed and Directives gives their new state. With
    // pdAbstract in both, the method becomes abstract; with Directives empty and pdAbstract in
    // Mask, as for Bar, it stops being abstract.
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
      // An answer is scripted only for the cases that expect the question. The text carries the
      // member's name, so the "static" case answers "Remove method Plain implementation?".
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

TEST_F(JarnexInsightTest, MethodDirectivesTheRoutinesAlreadyHaveChangeNothing) {
  TTextModuleLink& link = Link(InsightMethods);
  const QStringList before = link.Buffer()->ToStringList();
  // Bar is abstract already, and a class is no routine.
  TList abstracts = InsightSelection(QStringLiteral("TWorker"), {QStringLiteral("Bar")});
  // The class item is put beside the method on purpose: the selection may hold items that are no
  // routines, and the command has to drop them as well as the method with nothing to change.
  abstracts.Add(ClassNamed(QStringLiteral("TWorker")));
  Jarnex(link).ChangeMethodDirectives(&abstracts, {pdAbstract}, {pdAbstract});
  EXPECT_EQ(abstracts.Count(), 0);
  // Neither is a class method.
  TList plain = InsightSelection(QStringLiteral("TWorker"), {QStringLiteral("Foo"), QStringLiteral("Baz")});
  // Empty Directives with pdClassMethod in Mask asks for the class keyword to be taken away, which
  // neither method has, so both leave the list.
  Jarnex(link).ChangeMethodDirectives(&plain, {}, {pdClassMethod});
  EXPECT_EQ(plain.Count(), 0);
  // A null selection is accepted and does nothing; an exception here would fail the test.
  Jarnex(link).ChangeMethodDirectives(nullptr, {}, {pdClassMethod});
  // All three calls worked on the same link, so this one comparison covers them together.
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

}  // namespace jarnex_insight
}  // namespace kyx::test
