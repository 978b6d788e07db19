// The class member editor's deletions: methods with their implementations, properties with
// their access members, access methods a property no longer uses, obsolete implementations,
// classes and what the explorer shows afterwards, and the form designer's components and
// event handlers (refused, handed to the designer, or emptied instead of deleted).
#include "Editing/EditResults.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace jarnex_delete {

const QString DeletesFixture = QStringLiteral("changes/deletes.pas");
const QString DeleteFormFixture = QStringLiteral("designer/form1.pas");
// The whole message, used both to script the answer and to find the recorded question. Its lines
// are joined with CR LF, while the question about access methods further down has a lone CR; a
// changed line break is enough to make the text no longer match.
const QString ClearedText = QStringLiteral(
    "The IDE does not support deleting Event Handlers.\r\n"
    "Kyx cleared TForm1.Button1Click implementation instead.\r\n"
    "Save will let the IDE remove it.");

// The lookups of classes and members take no link, so they read the model of the link opened last.
// A test must call Link or LinkText first, and must look its items up again after opening another
// one.
class JarnexDeleteTest : public JarnexMemberEditorTest {
protected:
  // The member Name of the class ClassName in the current link's model.
  TCodeItem* DeleteMember(const QString& ClassName, const QString& Name) const {
    TClassItem* c = ClassNamed(ClassName);
    // A failure is recorded with ADD_FAILURE because the ASSERT macros can only be used in
    // functions returning void. The test goes on after it, so a caller that needs the item still
    // has to check for null.
    if (!c) {
      ADD_FAILURE() << "no class " << ClassName.toStdString();
      return nullptr;
    }
    // Looks at direct children only and compares names with their case. Of several children with
    // the same name, such as overloads, the first one in the class wins.
    for (int i = 0; i < c->ChildCount(); ++i)
      if (c->Children(i)->Name() == Name) return c->Children(i);
    ADD_FAILURE() << "no member " << Name.toStdString();
    return nullptr;
  }
  // Gives null for a member that exists but is not a method. In that case no failure is recorded
  // here, unlike for a missing member.
  TMethodItem* DeleteMethodNamed(const QString& ClassName, const QString& Name) const {
    return dynamic_cast<TMethodItem*>(DeleteMember(ClassName, Name));
  }

  // The form designer of form1.pas: Button1 on Form1, Button1Click wired to its OnClick.
  static TFakeDesignerInterface& ScriptForm(TTextModuleLink& L, TDesignerCapabilities Capabilities = {}) {
    // Only Button1Click is wired. FormShow, the other method the tests use, is not even known to
    // the designer until a test adds it, and this difference decides whether a method is emptied
    // or deleted. With the default empty capabilities the designer also cannot delete components,
    // so a test that needs that passes dsgnDeleteComponent.
    TFakeDesignerInterface& designer = *L.Designer();
    designer.SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
    designer.AddComponent(QStringLiteral("Button1"), QStringLiteral("TButton"), true);
    designer.AddEventHandler(QStringLiteral("Button1Click"));
    designer.AddWiring(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click"));
    designer.SetCapabilities(Capabilities);
    return designer;
  }

  // The message of the EKvToolsException the command raises; empty when none.
  static QString DeleteRefusal(const std::function<void()>& Command) {
    // Only EKvToolsException and what derives from it is turned into text; an unrelated exception
    // leaves this function and fails the test. A command that succeeds gives an empty string, so
    // comparing the result with an expected message also proves that the command threw.
    try {
      Command();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return {};
  }

  static QStringList GoldenLines(const QString& Path) { return ReadFixture(Path).Lines; }

  // Counts over all messages since the start of the test, because opening another link does not
  // empty the answerer's list. Tests that loop over links therefore compare the count before and
  // after, or expect a total for all runs.
  int QuestionsContaining(const QString& Part) {
    int n = 0;
    for (const QString& m : Answerer().Messages())
      if (m.contains(Part)) ++n;
    return n;
  }
};

// --- methods and properties ----------------------------------------------------------------------

TEST_F(JarnexDeleteTest, DeleteMethodRemovesTheImplementationWithItsCommentThenTheDeclaration) {
  // The golden case splits the test into three steps: Script prepares the answers, Command does
  // the deletion, and Verify looks at the state beyond the text, which is compared with the golden
  // file.
  TGoldenCase golden;
  golden.Name = QStringLiteral("unused");
  // An answer is tied to a part of the question's text, here the member's name, so the test does
  // not depend on the rest of the wording.
  golden.Script = [](TScriptedAnswerer& A) { A.Answer(QStringLiteral("Unused"), mrOk); };
  golden.Command = [this](TTextModuleLink& L) {
    TCodeItem* unused = DeleteMember(QStringLiteral("TBase"), QStringLiteral("Unused"));
    // Inside a lambda, ASSERT_NE leaves only the lambda and not the test. It keeps DeleteItem from
    // being called with null.
    ASSERT_NE(unused, nullptr);
    L.Editor()->DeleteItem(unused);
  };
  // The edit result must not name a member to select, since the one that was edited no longer
  // exists.
  golden.Verify = [](TTextModuleLink& L) { EXPECT_EQ(L.Editor()->EditResult()->MemberCount(), 0); };
  EXPECT_TRUE(RunGolden(DeletesFixture, golden));
}

TEST_F(JarnexDeleteTest, DeleteMethodReachedThroughItsImplementationRemovesBoth) {
  TTextModuleLink& link = Link(DeletesFixture);
  TMethodItem* unused = DeleteMethodNamed(QStringLiteral("TBase"), QStringLiteral("Unused"));
  ASSERT_NE(unused, nullptr);
  // Starts from the implementation's item instead of the declaration's. The golden text is the one
  // of the previous test, so both ways in must give the same result, down to the comment and the
  // blank lines.
  auto* impl = dynamic_cast<TMethodItem*>(unused->Impl());
  ASSERT_NE(impl, nullptr);
  // DeleteMethod is called directly and no answer is scripted: the confirmation belongs to
  // DeleteItem, not to the delete operation itself.
  Jarnex(link).DeleteMethod(impl);
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("changes/deletes.unused.pas")));
}

// GetCount, SetCount and FCount go with the property. SetCount has a statement in its body, which
// leads to a question when it is deleted as an unused access method, but not when its property is
// deleted.
TEST_F(JarnexDeleteTest, DeletePropertyRemovesGetterSetterAndStateFieldEvenWithCode) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("property");
  // Only the deletion itself is confirmed: the access members go without a question.
  golden.Script = [](TScriptedAnswerer& A) { A.Answer(QStringLiteral("Count"), mrOk); };
  golden.Command = [this](TTextModuleLink& L) {
    TCodeItem* count = DeleteMember(QStringLiteral("TBase"), QStringLiteral("Count"));
    ASSERT_NE(count, nullptr);
    L.Editor()->DeleteItem(count);
  };
  // The single message is the confirmation of the deletion. A second one would mean that an access
  // member had been asked about.
  golden.Verify = [this](TTextModuleLink&) { EXPECT_EQ(Answerer().Messages().size(), 1); };
  EXPECT_TRUE(RunGolden(DeletesFixture, golden));
}

TEST_F(JarnexDeleteTest, DeletePropertyWithoutDeleteAccessMembersKeepsThem) {
  TTextModuleLink& link = Link(DeletesFixture);
  // With the option off only the property's own line may go; the getter, the setter and the field
  // stay, although nothing refers to them through a property any more.
  Jarnex(link).Options()->SetDeleteAccessMembers(false);
  QStringList expected = Lines();
  // The line is matched as a whole, with its indentation. If the fixture's line changed, removeAll
  // would quietly remove nothing and the comparison below would fail.
  expected.removeAll(QStringLiteral("    property Count: Integer read GetCount write SetCount;"));
  auto* count = dynamic_cast<TPropertyItem*>(DeleteMember(QStringLiteral("TBase"), QStringLiteral("Count")));
  ASSERT_NE(count, nullptr);
  Jarnex(link).DeleteProperty(count);
  EXPECT_EQ(Lines(), expected);
}

// --- access methods a property no longer uses ----------------------------------------------------

TEST_F(JarnexDeleteTest, DeletePropAccessMethodWithCodeFollowsAccessMethodDelMode) {
  // Each row gives the mode before, the answer, the tick in the question's box, and the outcome.
  // The tick makes the answer permanent: Yes with a tick turns dmAsk into dmDelete, No with a tick
  // turns it into dmLeave. Without it the mode stays dmAsk and the next method is asked about
  // again.
  struct TCase {
    const char* Name;
    TAccessMethodDelMode Mode;
    std::optional<TModalResult> Answer;  // none: no question
    bool Ticked;
    bool Deleted;
    TAccessMethodDelMode ModeAfter;
  };
  const TCase cases[] = {
      {"ask, yes", dmAsk, mrYes, false, true, dmAsk},
      {"ask, yes, ticked", dmAsk, mrYes, true, true, dmDelete},
      {"ask, no", dmAsk, mrNo, false, false, dmAsk},
      {"ask, no, ticked", dmAsk, mrNo, true, false, dmLeave},
      {"leave", dmLeave, std::nullopt, false, false, dmLeave},
      {"delete", dmDelete, std::nullopt, false, true, dmDelete},
  };
  const QString question = QStringLiteral("Property access method SetCount still contains code.\rDelete method?");
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    // Options outlive a link, and a ticked row changes the mode. Without the reset the rows would
    // depend on their order.
    ResetEditingOptions();
    TTextModuleLink& link = Link(DeletesFixture);
    const QStringList before = Lines();
    TModuleEditorOptions& options = *Jarnex(link).Options();
    options.SetAccessMethodDelMode(tc.Mode);
    // Earlier rows may have asked the same question, so the count from before this row is
    // subtracted below. In the third row, for example, the total is already 2 before the call and
    // must be 3 after it.
    const int asked = QuestionsContaining(question);
    // An answer is scripted only where a question is expected. One scripted for the modes dmLeave
    // or dmDelete would never be used and would still be pending at the end, where the test
    // expects none.
    if (tc.Answer) Answerer().Answer(question, *tc.Answer, tc.Ticked);
    Jarnex(link).DeletePropAccessMethod(DeleteMethodNamed(QStringLiteral("TBase"), QStringLiteral("SetCount")));
    EXPECT_EQ(QuestionsContaining(question) - asked, tc.Answer ? 1 : 0);
    // A deletion removes the setter's declaration and its implementation. When the method is kept
    // the text must be the same line for line, so it is not commented out either.
    EXPECT_EQ(Lines(), tc.Deleted ? GoldenLines(QStringLiteral("changes/deletes.setter.pas")) : before);
    EXPECT_EQ(options.AccessMethodDelMode(), tc.ModeAfter);
  }
  EXPECT_EQ(Answerer().PendingAnswers(), 0);
  EXPECT_TRUE(Answerer().Failures().isEmpty()) << Answerer().Failures().join(u'\n').toStdString();
}

TEST_F(JarnexDeleteTest, DeletePropAccessMethodWithoutCodeDeletesWithoutAskingAndNilDoesNothing) {
  TTextModuleLink& link = Link(DeletesFixture);
  const QStringList before = Lines();
  // A property without a getter or setter has no method to pass on, so null has to be accepted
  // without an edit.
  Jarnex(link).DeletePropAccessMethod(nullptr);
  EXPECT_EQ(Lines(), before);
  // Unused has an implementation but no statement in it, and nothing is lost by deleting it. That
  // is why no question comes, in contrast to SetCount above.
  Jarnex(link).DeletePropAccessMethod(DeleteMethodNamed(QStringLiteral("TBase"), QStringLiteral("Unused")));
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("changes/deletes.unused.pas")));
  // Covers both calls, the one with null and the real deletion.
  EXPECT_TRUE(Answerer().Messages().isEmpty()) << Answerer().Messages().join(u'\n').toStdString();
}

// --- obsolete implementations ----------------------------------------------------------------------

TEST_F(JarnexDeleteTest, RemoveObsoleteImplementationAsksForCodeAndCommentsItOutUnlessYes) {
  const QString question = QStringLiteral("Remove method SetCount implementation?");
  {
    SCOPED_TRACE("yes");
    TTextModuleLink& link = Link(DeletesFixture);
    QStringList expected = Lines();
    const qsizetype at = expected.indexOf(QStringLiteral("procedure TBase.SetCount(const Value: Integer);"));
    ASSERT_GE(at, 0);
    // The five lines are the heading, begin, the one statement, end and the blank line after it.
    // The whole text is compared, so the declaration in the class has to stay: only the
    // implementation counts as obsolete here.
    expected.remove(at, 5);
    Answerer().Answer(question, mrYes);
    Jarnex(link).RemoveObsoleteImplementation(DeleteMethodNamed(QStringLiteral("TBase"), QStringLiteral("SetCount")));
    EXPECT_EQ(Lines(), expected);
  }
  {
    SCOPED_TRACE("no");
    TTextModuleLink& link = Link(DeletesFixture);
    QStringList expected = Lines();
    const qsizetype at = expected.indexOf(QStringLiteral("procedure TBase.SetCount(const Value: Integer);"));
    ASSERT_GE(at, 0);
    // Answering No keeps the code as comments. Each of the four lines gets its slashes at the very
    // start, and the statement loses its indentation: the result is //FCount := Value; without
    // blanks in between.
    expected.replace(at, QStringLiteral("//procedure TBase.SetCount(const Value: Integer);"));
    expected.replace(at + 1, QStringLiteral("//begin"));
    expected.replace(at + 2, QStringLiteral("//FCount := Value;"));
    expected.replace(at + 3, QStringLiteral("//end;"));
    // The heading line is inserted last, because it moves the lines below it down by one. Done
    // earlier, it would make the offsets at + 1 to at + 3 point one line too high.
    expected.insert(at, QStringLiteral("// TODO: SetCount"));
    Answerer().Answer(question, mrNo);
    Jarnex(link).RemoveObsoleteImplementation(DeleteMethodNamed(QStringLiteral("TBase"), QStringLiteral("SetCount")));
    EXPECT_EQ(Lines(), expected);
    // The editor shows the commented code: top at its first line, focus on its heading.
    EXPECT_EQ(link.Editor()->EditResult()->EditorTopLine(), at);
    EXPECT_EQ(link.Editor()->EditResult()->EditorFocusLine(), at);
  }
  {
    SCOPED_TRACE("no statements");
    TTextModuleLink& link = Link(DeletesFixture);
    QStringList expected = Lines();
    const qsizetype at = expected.indexOf(QStringLiteral("{ nothing to do }"));
    ASSERT_GE(at, 0);
    // The removed block starts at the comment above the routine, so the comment goes along with it
    // instead of being left behind without its method.
    expected.remove(at, 5);
    // The two blocks before this one have asked questions, so the check is that the number of
    // messages does not grow, not that it is zero.
    const qsizetype before = Answerer().Messages().size();
    Jarnex(link).RemoveObsoleteImplementation(DeleteMethodNamed(QStringLiteral("TBase"), QStringLiteral("Unused")));
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Answerer().Messages().size(), before);
  }
  EXPECT_EQ(Answerer().PendingAnswers(), 0);
}

// --- classes ---------------------------------------------------------------------------------------

TEST_F(JarnexDeleteTest, DeleteClassRemovesItsImplementationsAndLeavesTheExplorerOnTheAncestor) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("child");
  golden.Script = [](TScriptedAnswerer& A) { A.Answer(QStringLiteral("TChild"), mrOk); };
  golden.Command = [this](TTextModuleLink& L) {
    TClassItem* child = ClassNamed(QStringLiteral("TChild"));
    ASSERT_NE(child, nullptr);
    L.Editor()->DeleteItem(child);
  };
  golden.Verify = [](TTextModuleLink& L) {
    // After a class is deleted the result tells the explorer where to go. The mask says which
    // parts of the result are filled in, so it is asserted before ContentsLine is used. TChild
    // descends from TBase, and TBase's line is the one to be shown.
    const TEditResult& result = *L.Editor()->EditResult();
    ASSERT_TRUE(result.Mask().Contains(rsContents));
    EXPECT_FALSE(result.Mask().Contains(rsSelectModule));
    EXPECT_EQ(L.Buffer()->Strings(result.ContentsLine()), QStringLiteral("  TBase = class"));
  };
  EXPECT_TRUE(RunGolden(DeletesFixture, golden));
}

TEST_F(JarnexDeleteTest, DeleteClassWithoutAncestorInTheUnitSelectsTheFirstClassLeftOrTheModule) {
  // Deletes the ancestor first and the descendant second, so both fallbacks are seen in one text.
  // TChild keeps naming TBase in its heading, although that class is gone: the deletion does not
  // touch descendants.
  TTextModuleLink& link = Link(DeletesFixture);
  Jarnex(link).DeleteClass(ClassNamed(QStringLiteral("TBase")));
  {
    const TEditResult& result = *link.Editor()->EditResult();
    ASSERT_TRUE(result.Mask().Contains(rsContents));
    EXPECT_FALSE(result.Mask().Contains(rsSelectModule));
    // The list's value function gives an empty string for an index out of range, so a wrong line
    // number makes the comparison fail instead of stopping the test program.
    EXPECT_EQ(Lines().value(result.ContentsLine()), QStringLiteral("  TChild = class(TBase)"));
    EXPECT_FALSE(Lines().contains(QStringLiteral("function TBase.GetCount: Integer;")));
  }
  // The last class: the module is selected.
  TClassItem* child = ClassNamed(QStringLiteral("TChild"));
  // The class was looked up after the first deletion, so that the item comes from the model as it
  // is now and its line numbers fit the shortened text.
  ASSERT_NE(child, nullptr);
  Jarnex(link).DeleteClass(child);
  // The result is fetched again, as it now has to describe the second deletion. With no class left
  // in the unit there is nothing to show but the module.
  const TEditResult& result = *link.Editor()->EditResult();
  EXPECT_TRUE(result.Mask().Contains(rsSelectModule));
  // The "type" keyword left without a type goes too.
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("unit deletes;"), QString(), QStringLiteral("interface"), QString(),
                                  QStringLiteral("implementation"), QString(), QStringLiteral("end.")}));
}

// The type keyword may go only when no type is left below it. What follows decides: another type
// keeps it, also with a comment in front, while a var section or the implementation does not. In
// the first row the variable's type is the deleted class, and its line still stays as it is.
TEST_F(JarnexDeleteTest, DeletingTheLastTypeUnderItsKeywordRemovesTheKeywordOnly) {
  struct TCase {
    const char* Name;
    QStringList Below;  // the lines after the deleted type's declaration
    const char* Deleted;
    bool KeywordGoes;
  };
  const TCase cases[] = {
      {"var follows", {QStringLiteral("var"), QStringLiteral("  Gone: TGone;")}, "TGone", true},
      {"implementation follows", {}, "TGone", true},
      {"another type follows", {QStringLiteral("  TInt = Integer;")}, "TGone", false},
      {"a documented type follows", {QStringLiteral("  { counts }"), QStringLiteral("  TInt = Integer;")}, "TGone",
       false},
      {"a procedural type alone", {}, "TGoneEvent", true},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    const bool procedural = QString::fromUtf8(tc.Deleted) == QStringLiteral("TGoneEvent");
    QStringList text{QStringLiteral("unit lone;"), QString(), QStringLiteral("interface"), QString(),
                     QStringLiteral("type")};
    const QStringList declaration =
        procedural ? QStringList{QStringLiteral("  TGoneEvent = procedure(Sender: TObject) of object;")}
                   : QStringList{QStringLiteral("  TGone = class"), QStringLiteral("  end;")};
    text << declaration << QString() << tc.Below;
    // The blank line is added only when there is something between the deleted type and the
    // implementation. Otherwise the text would have two blank lines in a row and the expected text
    // would no longer fit.
    if (!tc.Below.isEmpty()) text << QString();
    text << QStringLiteral("implementation") << QString() << QStringLiteral("end.");
    TTextModuleLink& link = LinkText(text);
    QStringList expected = text;
    // The declaration starts at index 5, right below the keyword at index 4. One line more than
    // its length is removed, for the blank line after it: three lines for TGone, two for
    // TGoneEvent. The keyword is taken out afterwards, so that index 5 is still right here.
    expected.remove(5, declaration.size() + 1);
    if (tc.KeywordGoes) expected.remove(4);
    // Looked up as a plain item and not as a class, because TGoneEvent is a procedural type.
    TCodeItem* gone = FindItem(QString::fromUtf8(tc.Deleted));
    ASSERT_NE(gone, nullptr);
    Answerer().Answer(QString::fromUtf8(tc.Deleted), mrOk);
    link.Editor()->DeleteItem(gone);
    EXPECT_EQ(Lines(), expected);
  }
  EXPECT_EQ(Answerer().PendingAnswers(), 0);
}

TEST_F(JarnexDeleteTest, DeletingAClassRemovesItsForwardDeclarationAndNoOther) {
  // The texts are put together from these blocks, so input and expected output differ only in the
  // blocks that are left out. The class blocks end with their blank line, which goes with the
  // class.
  const QStringList head{QStringLiteral("unit fwd;"), QString(), QStringLiteral("interface"), QString(),
                         QStringLiteral("type")};
  const QStringList tail{QStringLiteral("implementation"), QString(), QStringLiteral("end.")};
  const QStringList nodeForward{QStringLiteral("  TNode = class;")};
  const QStringList ownerForward{QStringLiteral("  TOwner = class;")};
  const QStringList owner{QStringLiteral("  TOwner = class"), QStringLiteral("    Count: Integer;"),
                          QStringLiteral("  end;"), QString()};
  const QStringList node{QStringLiteral("  TNode = class"), QStringLiteral("    Value: Integer;"),
                         QStringLiteral("  end;"), QString()};
  struct TCase {
    const char* Deleted;
    QStringList Text;
    QStringList Expected;
  };
  const TCase cases[] = {
      {"TNode", head + nodeForward + ownerForward + QStringList{QString()} + owner + node + tail,
       head + ownerForward + QStringList{QString()} + owner + tail},
      {"TOwner", head + nodeForward + ownerForward + QStringList{QString()} + owner + node + tail,
       head + nodeForward + QStringList{QString()} + node + tail},
      // The last type under its keyword: the keyword goes as well.
      {"TNode", head + nodeForward + QStringList{QString()} + node + tail,
       QStringList{QStringLiteral("unit fwd;"), QString(), QStringLiteral("interface"), QString()} + tail},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Deleted);
    TTextModuleLink& link = LinkText(tc.Text);
    // The class, not its forward declaration of the same name.
    TClassItem* c = nullptr;
    // The forward declaration comes first and has the same name. Its item is not a TClassItem, so
    // the cast gives null and the loop goes on to the full declaration. Stopping at the first
    // matching name would miss the class.
    const TModuleItem* module = link.Module().get();
    for (int i = 0; module && i < module->ChildCount() && !c; ++i)
      if (module->Children(i)->Name() == QString::fromUtf8(tc.Deleted))
        c = dynamic_cast<TClassItem*>(module->Children(i));
    ASSERT_NE(c, nullptr);
    Jarnex().DeleteClass(c);
    EXPECT_EQ(Lines(), tc.Expected);
  }
}

// Only the conventionally named getter, setter and state field are the property's own: a shared
// getter of indexed properties stays.
TEST_F(JarnexDeleteTest, DeletePropertyKeepsAccessMethodsThatAreNotItsOwn) {
  TTextModuleLink& link =
      LinkText({QStringLiteral("unit shared;"), QString(), QStringLiteral("interface"), QString(),
                QStringLiteral("type"), QStringLiteral("  TPair = class"), QStringLiteral("  private"),
                QStringLiteral("    function GetValue(Index: Integer): Integer;"), QStringLiteral("  public"),
                QStringLiteral("    property First: Integer index 0 read GetValue;"),
                QStringLiteral("    property Second: Integer index 1 read GetValue;"), QStringLiteral("  end;"),
                QString(), QStringLiteral("implementation"), QString(),
                QStringLiteral("function TPair.GetValue(Index: Integer): Integer;"), QStringLiteral("begin"),
                QStringLiteral("  Result := Index;"), QStringLiteral("end;"), QString(), QStringLiteral("end.")});
  // Only the line of First is expected to go. Second still reads through GetValue, so removing the
  // getter with First would leave a property that does not compile.
  QStringList expected = Lines();
  expected.removeAll(QStringLiteral("    property First: Integer index 0 read GetValue;"));
  auto* first = dynamic_cast<TPropertyItem*>(DeleteMember(QStringLiteral("TPair"), QStringLiteral("First")));
  ASSERT_NE(first, nullptr);
  Jarnex(link).DeleteProperty(first);
  EXPECT_EQ(Lines(), expected);
}

TEST_F(JarnexDeleteTest, RemoveVoidClassSectionsRemovesTheListedSections) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit voids;"), QString(), QStringLiteral("interface"), QString(),
                                    QStringLiteral("type"), QStringLiteral("  TVoid = class"),
                                    QStringLiteral("  private"), QStringLiteral("    FA: Integer;"),
                                    QStringLiteral("  public"), QStringLiteral("  end;"), QString(),
                                    QStringLiteral("implementation"), QString(), QStringLiteral("end.")});
  TClassItem* c = ClassNamed(QStringLiteral("TVoid"));
  ASSERT_NE(c, nullptr);
  // The caller chooses the sections and the method removes what is in the list. Here only the
  // empty public section is passed; the private one holds a field and must stay.
  TList sections;
  for (int i = 0; i < c->ChildCount(); ++i)
    if (c->Children(i)->Kind() == ckVisibility && c->Children(i)->Visibility() == scPublic) sections.Add(c->Children(i));
  ASSERT_EQ(sections.Count(), 1);
  Jarnex(link).RemoveVoidClassSections(&sections);
  EXPECT_FALSE(Lines().contains(QStringLiteral("  public")));
  EXPECT_TRUE(Lines().contains(QStringLiteral("  private")));
  // The text starts with 14 lines, so exactly one is gone, and no blank line with it. Null as the
  // list changes nothing, as the same number after the next call shows.
  EXPECT_EQ(Lines().size(), 13);
  Jarnex(link).RemoveVoidClassSections(nullptr);
  EXPECT_EQ(Lines().size(), 13);
}

TEST_F(JarnexDeleteTest, DeleteItemSendsEachKindToItsDeletion) {
  // One text has all three kinds, at different depths: the resolution clause and the nested type
  // inside TRunner, the routine at unit level. Each row starts again from the full text.
  const QStringList text{QStringLiteral("unit misc;"),
                         QString(),
                         QStringLiteral("interface"),
                         QString(),
                         QStringLiteral("type"),
                         QStringLiteral("  IRun = interface"),
                         QStringLiteral("    procedure Run;"),
                         QStringLiteral("  end;"),
                         QString(),
                         QStringLiteral("  TRunner = class(TInterfacedObject, IRun)"),
                         QStringLiteral("  public type"),
                         QStringLiteral("    TNotify = procedure of object;"),
                         QStringLiteral("  public"),
                         QStringLiteral("    procedure IRun.Run = DoRun;"),
                         QStringLiteral("    procedure DoRun;"),
                         QStringLiteral("  end;"),
                         QString(),
                         QStringLiteral("procedure Helper;"),
                         QString(),
                         QStringLiteral("implementation"),
                         QString(),
                         QStringLiteral("procedure TRunner.DoRun;"),
                         QStringLiteral("begin"),
                         QStringLiteral("end;"),
                         QString(),
                         QStringLiteral("procedure Helper;"),
                         QStringLiteral("begin"),
                         QStringLiteral("end;"),
                         QString(),
                         QStringLiteral("end.")};
  struct TCase {
    const char* Kind;
    TCodeItemKind ItemKind;
    // Blank lines are listed too, since they count for the number of lines. Helper loses six of
    // 30: its declaration, heading, begin and end, and the blank line after each of the two parts.
    QStringList Gone;  // lines that go, each once
  };
  const TCase cases[] = {
      {"resolution clause", ckResClause, {QStringLiteral("    procedure IRun.Run = DoRun;")}},
      {"nested procedural type", ckDelegate, {QStringLiteral("    TNotify = procedure of object;")}},
      {"global routine", ckProcedure,
       {QStringLiteral("procedure Helper;"), QString(), QStringLiteral("procedure Helper;"), QStringLiteral("begin"),
        QStringLiteral("end;"), QString()}},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Kind);
    TTextModuleLink& link = LinkText(text);
    TCodeItem* item = nullptr;
    // Searches depth first and stops at the first hit. It is a std::function because the lambda
    // has to call itself. An item with a negative line number has no place in the text, so it is
    // not taken, but its children are still searched.
    std::function<void(TCodeItem*)> find = [&](TCodeItem* X) {
      for (int i = 0; i < X->ChildCount() && !item; ++i) {
        if (X->Children(i)->Kind() == tc.ItemKind && X->Children(i)->LineNr() >= 0) item = X->Children(i);
        else find(X->Children(i));
      }
    };
    find(link.Module().get());
    ASSERT_NE(item, nullptr);
    // The three kinds ask with different words, and the part they share is enough for the answer
    // to fit each of them.
    Answerer().Answer(QStringLiteral("Delete"), mrOk);
    link.Editor()->DeleteItem(item);
    const QStringList lines = Lines();
    EXPECT_EQ(lines.size(), text.size() - tc.Gone.size()) << lines.join(u'\n').toStdString();
    for (const QString& gone : tc.Gone)
      if (!gone.isEmpty()) {
        // Compares counts instead of looking for absence, as the same line may belong to another
        // routine. The text has begin twice, for example, and after Helper is deleted the one in
        // DoRun must be left.
        EXPECT_EQ(lines.count(gone), text.count(gone) - tc.Gone.count(gone)) << gone.toStdString();
      }
  }
  EXPECT_EQ(Answerer().PendingAnswers(), 0);
}

// --- the form designer ---------------------------------------------------------------------------

TEST_F(JarnexDeleteTest, DeletingAWiredEventHandlerEmptiesItsBodyAndKeepsWhatStandsAroundIt) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("cleared");
  // Two messages follow each other: the confirmation for this handler, then the information that
  // it was emptied. The second is answered without a tick, which is why the warning is still
  // switched on in Verify.
  golden.Script = [](TScriptedAnswerer& A) {
    A.Answer(QStringLiteral("Delete Event Handler Button1Click?"), mrOk);
    A.Answer(ClearedText, mrOk, false);
  };
  golden.Command = [this](TTextModuleLink& L) {
    // The wiring has to be set up before the deletion, because it is what turns the deletion into
    // an emptying. Without it the method would be removed like FormShow in a later test.
    ScriptForm(L);
    TCodeItem* handler = DeleteMember(QStringLiteral("TForm1"), QStringLiteral("Button1Click"));
    ASSERT_NE(handler, nullptr);
    L.Editor()->DeleteItem(handler);
  };
  golden.Verify = [this](TTextModuleLink& L) {
    EXPECT_TRUE(Answerer().Messages().contains(QStringLiteral("Question: ") + ClearedText));
    EXPECT_TRUE(L.Editor()->Options()->WarnClearEventHandler());
  };
  EXPECT_TRUE(RunGolden(DeleteFormFixture, golden));
}

// Emptying keeps the comment above, the heading with the comment behind it, begin and end. The var
// section and the statement go, which makes three of the 21 lines.
TEST_F(JarnexDeleteTest, AClearedHandlerKeepsTheCommentBehindItsHeadingAndLosesItsLocalDeclarations) {
  TTextModuleLink& link =
      LinkText({QStringLiteral("unit form2;"), QString(), QStringLiteral("interface"), QString(), QStringLiteral("type"),
                QStringLiteral("  TForm1 = class(TForm)"), QStringLiteral("    Button1: TButton;"),
                QStringLiteral("    procedure Button1Click(Sender: TObject);"), QStringLiteral("  end;"), QString(),
                QStringLiteral("implementation"), QString(), QStringLiteral("{ the click }"),
                QStringLiteral("procedure TForm1.Button1Click(Sender: TObject); // wired"), QStringLiteral("var"),
                QStringLiteral("  I: Integer;"), QStringLiteral("begin"), QStringLiteral("  I := 1;"),
                QStringLiteral("end;"), QString(), QStringLiteral("end.")});
  ScriptForm(link);
  Answerer().Answer(ClearedText, mrOk);
  TMethodItem* click = DeleteMethodNamed(QStringLiteral("TForm1"), QStringLiteral("Button1Click"));
  ASSERT_TRUE(click && click->Impl());
  // Takes the implementation's item, not the declaration's, and asks for no confirmation of its
  // own; only the information message appears.
  Jarnex(link).ClearEventHandlerImpl(dynamic_cast<TMethodItem*>(click->Impl()));
  const QStringList lines = Lines();
  // The comparison starts at index 11, the blank line after the implementation keyword. It also
  // notices a lost line further up, since everything would then move.
  EXPECT_EQ(lines.mid(11), (QStringList{QString(), QStringLiteral("{ the click }"),
                                        QStringLiteral("procedure TForm1.Button1Click(Sender: TObject); // wired"),
                                        QStringLiteral("begin"), QStringLiteral("end;"), QString(),
                                        QStringLiteral("end.")}));
  // Nil does nothing.
  Jarnex(link).ClearEventHandlerImpl(nullptr);
  EXPECT_EQ(Lines(), lines);
}

TEST_F(JarnexDeleteTest, TheClearedHandlerInformationIsNotShownAfterDontShowAgain) {
  // The second run opens a fresh link but keeps the options, which are deliberately not reset. The
  // tick in run 1 switches the warning off, and run 2 has to empty the handler the same way
  // without a message, so no answer is scripted for it.
  for (const int run : {1, 2}) {
    SCOPED_TRACE(run);
    TTextModuleLink& link = Link(DeleteFormFixture);
    ScriptForm(link);
    if (run == 1) Answerer().Answer(ClearedText, mrOk, true);
    Jarnex(link).DeleteMethod(DeleteMethodNamed(QStringLiteral("TForm1"), QStringLiteral("Button1Click")));
    EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("designer/form1.cleared.pas")));
    EXPECT_FALSE(link.Editor()->Options()->WarnClearEventHandler());
  }
  // One message for both runs together: shown in the first, left out in the second.
  EXPECT_EQ(QuestionsContaining(ClearedText), 1);
  EXPECT_TRUE(Answerer().Failures().isEmpty()) << Answerer().Failures().join(u'\n').toStdString();
}

TEST_F(JarnexDeleteTest, AnUnwiredEventHandlerIsDeletedAfterItsOwnConfirmation) {
  TTextModuleLink& link = Link(DeleteFormFixture);
  TFakeDesignerInterface& designer = ScriptForm(link);
  // FormShow becomes a known handler but is wired to nothing. This alone gives it the question for
  // event handlers, while the deletion remains a real one.
  designer.AddEventHandler(QStringLiteral("FormShow"));
  Answerer().Answer(QStringLiteral("Delete Event Handler FormShow?"), mrOk);
  link.Editor()->DeleteItem(DeleteMember(QStringLiteral("TForm1"), QStringLiteral("FormShow")));
  const QStringList lines = Lines();
  EXPECT_FALSE(lines.contains(QStringLiteral("    procedure FormShow(Sender: TObject);")));
  EXPECT_FALSE(lines.contains(QStringLiteral("procedure TForm1.FormShow(Sender: TObject);")));
  // The six lines are the declaration in the class and five for the implementation: heading to end
  // and the blank line after it.
  EXPECT_EQ(lines.size(), GoldenLines(DeleteFormFixture).size() - 6);
}

// A refusal can come from what the designer is able to do (Capabilities), from what the options
// allow (Restrictions), or from the class belonging to the designer. The rows keep these causes
// apart, so that each message has a single reason.
struct TDeleteGuardCase {
  const char* Name;
  TDesignerCapabilities Capabilities;
  TDesignerRestrictions Restrictions;
  bool ComponentBased;
  const char* Member;  // empty: the class TForm1
  // Through DeleteItem the user sees the message in an error box and the command ends with EAbort.
  // The delete operation itself throws an exception carrying the same message.
  bool ThroughDeleteItem;  // else the delete operation itself
  const char* Message;
};

class JarnexDeleteGuard : public JarnexDeleteTest, public ::testing::WithParamInterface<TDeleteGuardCase> {};

TEST_P(JarnexDeleteGuard, RefusesAndLeavesTheTextUnchanged) {
  const TDeleteGuardCase& c = GetParam();
  TTextModuleLink& link = Link(DeleteFormFixture);
  TFakeDesignerInterface& designer = ScriptForm(link, c.Capabilities);
  designer.SetVCLComponentBased(c.ComponentBased);
  // The restrictions are set after the form is scripted and before the item is deleted; the
  // refusal is expected from the deletion, not from opening the link.
  JarnexOptions()->SetDesignerRestrictions(c.Restrictions);
  const QStringList before = Lines();
  TCodeItem* item = *c.Member ? DeleteMember(QStringLiteral("TForm1"), QString::fromUtf8(c.Member))
                              : static_cast<TCodeItem*>(ClassNamed(QStringLiteral("TForm1")));
  ASSERT_NE(item, nullptr);
  const QString message = QString::fromUtf8(c.Message);
  if (c.ThroughDeleteItem) {
    // The refusal is an error box and nothing is deleted.
    EXPECT_THROW(link.Editor()->DeleteItem(item), EAbort);
    EXPECT_TRUE(Answerer().Messages().contains(QStringLiteral("Error: ") + message))
        << Answerer().Messages().join(u'\n').toStdString();
  } else {
    TJarnexEditor& editor = Jarnex(link);
    // The item's class chooses the operation. Whatever is neither a field nor a method goes to
    // DeleteClass, which in this table is the form class only.
    const QString refusal = DeleteRefusal([&] {
      if (auto* field = dynamic_cast<TFieldItem*>(item)) editor.DeleteField(field);
      else if (auto* method = dynamic_cast<TMethodItem*>(item)) editor.DeleteMethod(method);
      else editor.DeleteClass(dynamic_cast<TClassItem*>(item));
    });
    EXPECT_EQ(refusal, message);
  }
  // A refusal must come before the first change: the text is the same, the designer was not told
  // to delete anything, and AquireCount is zero even though the operation was left by an
  // exception.
  EXPECT_EQ(Lines(), before);
  EXPECT_FALSE(designer.Calls().join(u'\n').contains(QStringLiteral("DeleteComponent")));
  EXPECT_EQ(designer.AquireCount(), 0);
}

// The rows come in pairs where both ways in are checked. The blocked component has the capability,
// so only the restriction can be the cause; the unsupported one has no restriction, so only the
// missing capability can. The last argument makes Name part of the test's name, for which
// GoogleTest wants unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, JarnexDeleteGuard,
    ::testing::Values(
        TDeleteGuardCase{"DesignerClass", {dsgnDeleteComponent}, {}, true, "", false,
                         "Cannot delete designer class TForm1"},
        TDeleteGuardCase{"HandlerBlocked", {}, {drDeleteMethod}, true, "Button1Click", false,
                         "Deleting Event Handlers is blocked"},
        TDeleteGuardCase{"HandlerBlockedBox", {}, {drDeleteMethod}, true, "Button1Click", true,
                         "Deleting Event Handlers is blocked"},
        TDeleteGuardCase{"ComponentBlocked", {dsgnDeleteComponent}, {drDeleteComponent}, false, "Button1", false,
                         "Deleting Components is blocked"},
        TDeleteGuardCase{"ComponentBlockedBox", {dsgnDeleteComponent}, {drDeleteComponent}, false, "Button1", true,
                         "Deleting Components is blocked"},
        TDeleteGuardCase{"ComponentUnsupported", {}, {}, false, "Button1", false, "Cannot delete components"},
        TDeleteGuardCase{"ComponentUnsupportedBox", {}, {}, false, "Button1", true, "Cannot delete components"}),
    [](const ::testing::TestParamInfo<TDeleteGuardCase>& Info) { return std::string(Info.param.Name); });

// Differs from the blocked handler in the table only in the component-based flag. The restriction
// on methods counts only when that flag is set, so here the wired handler is emptied as usual.
TEST_F(JarnexDeleteTest, AHandlerOfADesignerThatIsNotComponentBasedIsNotBlocked) {
  TTextModuleLink& link = Link(DeleteFormFixture);
  ScriptForm(link).SetVCLComponentBased(false);
  JarnexOptions()->SetDesignerRestrictions({drDeleteMethod});
  Answerer().Answer(ClearedText, mrOk);
  Jarnex(link).DeleteMethod(DeleteMethodNamed(QStringLiteral("TForm1"), QStringLiteral("Button1Click")));
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("designer/form1.cleared.pas")));
}

TEST_F(JarnexDeleteTest, AnAllowedComponentIsDeletedByTheDesigner) {
  TTextModuleLink& link = Link(DeleteFormFixture);
  TFakeDesignerInterface& designer = ScriptForm(link, {dsgnDeleteComponent});
  // Both conditions have to hold: the designer offers the deletion and no restriction forbids it.
  // The restrictions are emptied explicitly, so the test does not depend on their default.
  JarnexOptions()->SetDesignerRestrictions({});
  const QStringList before = Lines();
  Answerer().Answer(QStringLiteral("Delete Component Button1: TButton?"), mrOk);
  link.Editor()->DeleteItem(DeleteMember(QStringLiteral("TForm1"), QStringLiteral("Button1")));
  EXPECT_TRUE(designer.Calls().contains(QStringLiteral("DeleteComponent TForm1 Button1")))
      << designer.Calls().join(u'\n').toStdString();
  // The declaration is the designer's to remove.
  EXPECT_EQ(Lines(), before);
  // The field is still in the text, but the result must not ask the explorer to select it, as it
  // is about to disappear.
  EXPECT_EQ(link.Editor()->EditResult()->MemberCount(), 0);
}

// --- several members, cut --------------------------------------------------------------------------

TEST_F(JarnexDeleteTest, DeletingSeveralMembersEmptiesTheWiredHandlerUnlessHandlersAreBlocked) {
  // The two blocks use the same selection and differ in the restriction. It is set only in the
  // second block, after the unrestricted deletion has been checked.
  const QString wiredWarning = QStringLiteral("Selection includes wired event handlers");
  {
    SCOPED_TRACE("unrestricted");
    TTextModuleLink& link = Link(DeleteFormFixture);
    ScriptForm(link);
    TList selection;
    selection.Add(DeleteMember(QStringLiteral("TForm1"), QStringLiteral("Button1Click")));
    selection.Add(DeleteMember(QStringLiteral("TForm1"), QStringLiteral("FormShow")));
    // Three messages come in turn: the confirmation for both members, the warning about the wired
    // handler, and the information that it was emptied.
    Answerer().Answer(QStringLiteral("Delete selected members (2)"), mrOk);
    Answerer().Answer(wiredWarning, mrOk);
    Answerer().Answer(ClearedText, mrOk);
    link.Editor()->DeleteMultipleMembers(selection);
    // The expected text is the one with the emptied handler, less FormShow: its declaration and
    // the five lines of its implementation. A selection can thus be partly emptied and partly
    // deleted.
    QStringList expected = GoldenLines(QStringLiteral("designer/form1.cleared.pas"));
    expected.removeAll(QStringLiteral("    procedure FormShow(Sender: TObject);"));
    const qsizetype at = expected.indexOf(QStringLiteral("procedure TForm1.FormShow(Sender: TObject);"));
    ASSERT_GE(at, 0);
    expected.remove(at, 5);
    EXPECT_EQ(Lines(), expected);
  }
  {
    SCOPED_TRACE("handlers blocked");
    TTextModuleLink& link = Link(DeleteFormFixture);
    ScriptForm(link).SetVCLComponentBased(true);
    JarnexOptions()->SetDesignerRestrictions({drDeleteMethod});
    TList selection;
    selection.Add(DeleteMember(QStringLiteral("TForm1"), QStringLiteral("Button1Click")));
    selection.Add(DeleteMember(QStringLiteral("TForm1"), QStringLiteral("FormShow")));
    // The question still names two members, so it is asked for the full selection. Afterwards
    // Button1Click is taken out, and as no wired handler is left, neither the warning nor the
    // information needs an answer.
    Answerer().Answer(QStringLiteral("Delete selected members (2)"), mrOk);
    link.Editor()->DeleteMultipleMembers(selection);
    // Starts from the untouched form, not from the emptied one: a blocked handler keeps its code,
    // while the rest of the selection is deleted all the same.
    QStringList expected = GoldenLines(DeleteFormFixture);
    expected.removeAll(QStringLiteral("    procedure FormShow(Sender: TObject);"));
    const qsizetype at = expected.indexOf(QStringLiteral("procedure TForm1.FormShow(Sender: TObject);"));
    ASSERT_GE(at, 0);
    expected.remove(at, 5);
    EXPECT_EQ(Lines(), expected);
    EXPECT_TRUE(Answerer().Messages().contains(QStringLiteral("Info: Removed Components and/or Event Handlers from selection")))
        << Answerer().Messages().join(u'\n').toStdString();
  }
  EXPECT_EQ(Answerer().PendingAnswers(), 0);
  EXPECT_TRUE(Answerer().Failures().isEmpty()) << Answerer().Failures().join(u'\n').toStdString();
}

// A class in a selection has to end up the same as one deleted alone, so both share the golden
// text. Only the confirmation differs, as it gives the number of members instead of the name.
TEST_F(JarnexDeleteTest, DeletingASelectedClassTakesItsImplementationsAlong) {
  TTextModuleLink& link = Link(DeletesFixture);
  TList selection;
  selection.Add(ClassNamed(QStringLiteral("TChild")));
  Answerer().Answer(QStringLiteral("Delete selected members (1)"), mrOk);
  link.Editor()->DeleteMultipleMembers(selection);
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("changes/deletes.child.pas")));
}

TEST_F(JarnexDeleteTest, ClearWiredEventHandlersEmptiesThemAndTakesBothEntriesOutOfTheList) {
  TTextModuleLink& link = Link(DeleteFormFixture);
  TFakeDesignerInterface& designer = ScriptForm(link);
  TMethodItem* click = DeleteMethodNamed(QStringLiteral("TForm1"), QStringLiteral("Button1Click"));
  TCodeItem* show = DeleteMember(QStringLiteral("TForm1"), QStringLiteral("FormShow"));
  ASSERT_TRUE(click && show && click->Impl());
  // The handler is in the list twice, by its declaration and by its implementation, with an
  // unwired method in between. Both entries have to go, or a deletion that works through the
  // remaining list would still remove the handler.
  TList list;
  list.Add(click);
  list.Add(show);
  list.Add(click->Impl());
  // One answer is enough for both entries, as the body is emptied once.
  Answerer().Answer(ClearedText, mrOk);
  Jarnex(link).ClearWiredEventHandlers(&list);
  ASSERT_EQ(list.Count(), 1);
  // FormShow is not wired, so it stays in the list for the caller to delete, and its code is not
  // touched here.
  EXPECT_EQ(list.Get(0), show);
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("designer/form1.cleared.pas")));
  EXPECT_EQ(designer.AquireCount(), 0);
  // Nil and an empty list do nothing.
  Jarnex(link).ClearWiredEventHandlers(nullptr);
  TList none;
  Jarnex(link).ClearWiredEventHandlers(&none);
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("designer/form1.cleared.pas")));
}

TEST_F(JarnexDeleteTest, CuttingAWiredHandlerEmptiesItAndCuttingTheDesignerClassIsRefused) {
  TTextModuleLink& link = Link(DeleteFormFixture);
  ScriptForm(link);
  TList members;
  members.Add(DeleteMember(QStringLiteral("TForm1"), QStringLiteral("Button1Click")));
  Answerer().Answer(QStringLiteral("Selection includes wired event handlers"), mrOk);
  Answerer().Answer(ClearedText, mrOk);
  TStringList copied;
  // Cutting copies before it deletes: the copied text has the handler's statement, although the
  // unit is left with an empty body. There is no question whether to delete, only the warning and
  // the information about wired handlers.
  link.Editor()->CutItemsToStrings(cimClassMembers, ClassNamed(QStringLiteral("TForm1")), &members, copied);
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("designer/form1.cleared.pas")));
  EXPECT_TRUE(copied.Text().contains(QStringLiteral("Button1.Caption := 'Clicked';")));

  // Taken after the first cut, so the check at the end is about the refused cut alone.
  const QStringList before = Lines();
  TClassItem* form = ClassNamed(QStringLiteral("TForm1"));
  TList classes;
  classes.Add(form);
  TStringList none;
  // Called directly on the editor, the refusal arrives as an exception with the same message that
  // deleting the form class gives.
  EXPECT_EQ(DeleteRefusal([&] { link.Editor()->CutItemsToStrings(cimClass, form, &classes, none); }),
            QStringLiteral("Cannot delete designer class TForm1"));
  EXPECT_EQ(Lines(), before);
}

// Cutting a property equals deleting it, down to the golden text, but asks nothing. Only Count is
// in the list; the editor adds the access members and the state field itself.
TEST_F(JarnexDeleteTest, CuttingAPropertyTakesItsAccessMembersAlong) {
  TTextModuleLink& link = Link(DeletesFixture);
  TList members;
  members.Add(DeleteMember(QStringLiteral("TBase"), QStringLiteral("Count")));
  TStringList copied;
  link.Editor()->CutItemsToStrings(cimClassMembers, ClassNamed(QStringLiteral("TBase")), &members, copied);
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("changes/deletes.property.pas")));
  // The last part is the setter's statement. It shows that the implementations were copied along
  // with the declarations, so that pasting can bring back a working property.
  for (const char* part : {"GetCount", "SetCount", "FCount: Integer;", "FCount := Value;"})
    EXPECT_TRUE(copied.Text().contains(QString::fromUtf8(part))) << part;
}

// The nested class is refused before the text changes, and the form designer plays no part in it:
// this unit has no form.
TEST_F(JarnexDeleteTest, CuttingANestedClassIsRefused) {
  TTextModuleLink& link = LinkText({QStringLiteral("unit nested;"), QString(), QStringLiteral("interface"), QString(),
                                    QStringLiteral("type"), QStringLiteral("  TOuter = class"),
                                    QStringLiteral("  public type"), QStringLiteral("    TInner = class"),
                                    QStringLiteral("    end;"), QStringLiteral("  end;"), QString(),
                                    QStringLiteral("implementation"), QString(), QStringLiteral("end.")});
  const QStringList before = Lines();
  TClassItem* inner = ClassNamed(QStringLiteral("TInner"));
  ASSERT_NE(inner, nullptr);
  TList classes;
  classes.Add(inner);
  TStringList none;
  EXPECT_EQ(DeleteRefusal([&] { link.Editor()->CutItemsToStrings(cimClass, inner, &classes, none); }),
            QStringLiteral("Cannot cut/copy nested classes."));
  EXPECT_EQ(Lines(), before);
}

// The third way to the same golden text, after deleting the class alone and in a selection. Like
// the other cuts it needs no confirmation, so no answer is scripted.
TEST_F(JarnexDeleteTest, CuttingAClassDeletesItWithItsImplementations) {
  TTextModuleLink& link = Link(DeletesFixture);
  TClassItem* child = ClassNamed(QStringLiteral("TChild"));
  ASSERT_NE(child, nullptr);
  TList classes;
  classes.Add(child);
  TStringList copied;
  link.Editor()->CutItemsToStrings(cimClass, child, &classes, copied);
  EXPECT_EQ(Lines(), GoldenLines(QStringLiteral("changes/deletes.child.pas")));
  EXPECT_TRUE(copied.Text().contains(QStringLiteral("TChild")));
}

}  // namespace jarnex_delete
}  // namespace kyx::test
