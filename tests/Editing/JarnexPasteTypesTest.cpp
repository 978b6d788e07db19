// The class member editor's paste of types into a unit (unique names, blank lines, the "type"
// line), of routines into a class as methods, of a single procedural type (the drop choices),
// and its rules for moving, unwrapping headings and commenting entities out.
#include "Editing/EditResults.h"
#include "Editing/EditingOptions.h"
#include "Editing/ItemOperationsTestSupport.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>

namespace kyx::test {
namespace jarnex_paste_types {

// Unit fixtures the tests open as the edited module. The text to be pasted comes from separate
// buffer fixtures, named where they are used, so one unit can serve several pastes.
const QString TypesTarget = QStringLiteral("paste/types_target.pas");
const QString TypesVar = QStringLiteral("paste/types_var.pas");
const QString TypesBelow = QStringLiteral("paste/types_below.pas");
const QString Moves = QStringLiteral("paste/moves.pas");
const QString Wrapped = QStringLiteral("paste/wrapped.pas");

// Most tests go one of two ways. A golden case hands its command to RunGolden, which supplies the
// link the command works on; the others open a unit with Link or LinkText, act on it and compare
// the buffer lines directly. Paste is the shared step of both, and Member and ImplOf find the tree
// items to act on.
class JarnexPasteTypesTest : public JarnexMemberEditorTest {
protected:
  // The uses clause completion of pasted classes asks the module cache.
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    CacheFixtureUnits({QStringLiteral("paste/base_unit.pas")});
  }
  // Joins the fixture's lines with CRLF, whatever line ends the file has. The caller owns the list
  // and has to keep it alive for the duration of the paste.
  static std::unique_ptr<TStringList> BufferOf(const QString& Fixture) {
    auto buffer = std::make_unique<TStringList>();
    buffer->SetText(ReadFixture(Fixture).Lines.join(QStringLiteral("\r\n")));
    return buffer;
  }
  // Pastes the buffer fixture into the link's module, or into the named class.
  static void Paste(TTextModuleLink& L, const QString& BufferFixture, const QString& ClassName = QString()) {
    std::unique_ptr<TStringList> buffer = BufferOf(BufferFixture);
    TCodeItem* target = L.Module().get();
    if (!ClassName.isEmpty()) {
      target = nullptr;
      // Looks at the direct children of the module and stops at the first match, so a class nested
      // in another one is not found by its name.
      for (int i = 0; i < L.Module()->ChildCount() && !target; ++i)
        if (L.Module()->Children(i)->Name() == ClassName) target = L.Module()->Children(i);
      ASSERT_NE(target, nullptr) << ClassName.toStdString();
    }
    L.Editor()->PasteItemsFromStrings(target, target, *buffer, nullptr);
  }
  // The command runs later, inside RunGolden, so it captures both names by value; references to
  // the parameters would dangle by then.
  static TGoldenCase PasteCase(const QString& Name, const QString& BufferFixture, const QString& ClassName = QString()) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Command = [BufferFixture, ClassName](TTextModuleLink& L) { Paste(L, BufferFixture, ClassName); };
    return golden;
  }
  // Counts the direct children of kind ckCustom, the kind the tests below treat as the paste's
  // placeholders. A finished paste has to leave 0 of them.
  static int CustomChildren(const TCodeItem* Item) {
    int result = 0;
    for (int i = 0; i < Item->ChildCount(); ++i) result += Item->Children(i)->Kind() == ckCustom ? 1 : 0;
    return result;
  }
  // Gives null when the class or the member is missing. FindChildOnName fills in the index, which
  // is read only after the call has reported a hit.
  TCodeItem* Member(const QString& ClassName, const QString& Name) const {
    TCodeItem* c = FindItem(ClassName);
    int index = -1;
    return c && c->FindChildOnName(Name, index) ? c->Children(index) : nullptr;
  }
  // A dynamic_cast of null is null, so a missing class, a missing member and a member that is no
  // routine all end in null here.
  TCodeItem* ImplOf(const QString& ClassName, const QString& Name) const {
    auto* m = dynamic_cast<TProcItem*>(Member(ClassName, Name));
    return m ? m->Impl() : nullptr;
  }
};

// --- types into a unit ---------------------------------------------------------------------------

TEST_F(JarnexPasteTypesTest, AClassWhoseNameIsTakenIsRenamedThroughoutThePastedText) {
  TGoldenCase golden = PasteCase(QStringLiteral("foo1"), QStringLiteral("paste/foo_class_buffer.txt"));
  golden.Verify = [](TTextModuleLink& L) {
    EXPECT_EQ(CustomChildren(L.Module().get()), 0);
    // The pasted class is the edit result's member.
    TEditResult* result = L.Editor()->EditResult();
    // Has to hold before member 0 is read below. It leaves only the lambda when it fails.
    ASSERT_EQ(result->GetMemberCount(), 1);
    EXPECT_EQ(result->GetMembers(0)->Name(), QStringLiteral("TFoo1"));
  };
  EXPECT_TRUE(RunGolden(TypesTarget, golden));
}

// TFoo is taken in the unit and TFoo1 is the name of the second pasted class, so the first one has
// to go on to TFoo2. The ancestor in the heading of TFoo1 must follow that rename.
TEST_F(JarnexPasteTypesTest, ANewNameIsNeverTheNameOfAnotherPastedType) {
  TTextModuleLink& link = Link(TypesTarget);
  Paste(link, QStringLiteral("paste/foo_pair_buffer.txt"));
  const QStringList lines = link.Buffer()->ToStringList();
  // indexOf gives -1 when the heading is missing; the assertion below then stops the test and
  // prints the whole buffer, before mid is called with a useless position.
  const qsizetype first = lines.indexOf(QStringLiteral("  TFoo2 = class"));
  ASSERT_GT(first, 0) << lines.join(u'|').toStdString();
  // Five lines from the heading on: two for each class and the empty line between them.
  EXPECT_EQ(lines.mid(first, 5), (QStringList{"  TFoo2 = class", "  end;", "", "  TFoo1 = class(TFoo2)", "  end;"}));
  EXPECT_EQ(CustomChildren(link.Module().get()), 0);
}

TEST_F(JarnexPasteTypesTest, NoPlaceholderStaysInTheModuleTree) {
  TTextModuleLink& link = Link(TypesTarget);
  TModuleItem* tree = link.Module().get();
  const int children = tree->ChildCount();
  {
    // The checks are made while the batch is still open, before a new parse could hide a leftover
    // placeholder by replacing the tree.
    TModuleEditBatch batch(*link.Editor());
    std::unique_ptr<TStringList> buffer = BufferOf(QStringLiteral("paste/foo_class_buffer.txt"));
    Jarnex().PasteEntitiesInModule(*buffer, false);
    // The tree of the batch is the one the paste worked on: the placeholders went again.
    EXPECT_EQ(link.Module().get(), tree);
    EXPECT_EQ(CustomChildren(tree), 0);
    // The count is the old one although a class was pasted: the new text is not in this tree yet,
    // and no placeholder may make up the difference.
    EXPECT_EQ(tree->ChildCount(), children);
  }
}

TEST_F(JarnexPasteTypesTest, PlaceholdersGoAlsoWhenARenameRaises) {
  TTextModuleLink& link = Link(TypesTarget);
  TModuleItem* tree = link.Module().get();
  const QStringList before = link.Buffer()->ToStringList();
  // TFoo is taken, and its pasted declaration cannot be read whole: its rename is refused.
  TStringList buffer;
  // TBar is whole and stands before TFoo, whose ancestor list is opened but never closed. The
  // paste thus meets a good type as well as the one that raises.
  buffer.SetText(QStringLiteral("//KvWIN:CLASSCOPY\r\nunit _Kv_Copy_Buffer_;\r\n\r\ninterface\r\n\r\ntype\r\n"
                                "  TBar = class\r\n  end;\r\n  TFoo = class(\r\n  end;\r\n\r\nimplementation\r\n\r\nend."));
  {
    TModuleEditBatch batch(*link.Editor());
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { Jarnex().PasteEntitiesInModule(buffer, false); }),
              QStringLiteral("Operation not allowed on bad formatted or combined entity TFoo"));
    // Checked with the batch still open, so the clean-up has to come from the failing paste itself
    // and not from the end of the batch.
    EXPECT_EQ(CustomChildren(tree), 0);
  }
  // Compared after the batch has closed, so anything written on closing would show too. TBar must
  // not be left behind: the paste is refused as a whole.
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

TEST_F(JarnexPasteTypesTest, OneLineTypesStayTogetherAndALongerOneFollowsAfterAnEmptyLine) {
  EXPECT_TRUE(RunGolden(TypesVar, PasteCase(QStringLiteral("enums"), QStringLiteral("paste/enums_buffer.txt"))));
}

TEST_F(JarnexPasteTypesTest, TheUnitsOfTypesAPastedClassUsesJoinTheUsesClause) {
  // The unit that declares TWidget has to be in the module cache, or the completion could not find
  // out which unit to add.
  CacheFixtureUnits({QStringLiteral("paste/widgets.pas")});
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete);
    TTextModuleLink& link = Link(TypesVar);
    // Set after the unit is opened and before the paste, which is where the option takes effect.
    // Both rounds start from a newly opened unit.
    TModuleEditorOptions::Instance(lanPascal)->SetAutoCompleteUsedUnits(complete);
    Paste(link, QStringLiteral("paste/widget_class_buffer.txt"));
    const QStringList lines = link.Buffer()->ToStringList();
    EXPECT_TRUE(lines.contains(QStringLiteral("    Widget: TWidget;")));
    EXPECT_EQ(lines.mid(4, 2) == (QStringList{QStringLiteral("uses"), QStringLiteral("  widgets;")}), complete)
        << lines.join(u'|').toStdString();
  }
}

TEST_F(JarnexPasteTypesTest, TheTypeLine) {
  // Below a type declaration of the unit the option decides; below a var section "type" is
  // always written.
  struct TTypeLineCase {
    QString Fixture;
    QString Name;
    bool InsertsType;
  };
  const TTypeLineCase cases[] = {
      {TypesBelow, QStringLiteral("type_on"), true},
      {TypesBelow, QStringLiteral("type_off"), false},
      {TypesVar, QStringLiteral("type_on"), true},
      {TypesVar, QStringLiteral("type_off"), false},
  };
  // The same two names are used with both units, so the trace carries the fixture as well to tell
  // a failing case apart.
  for (const TTypeLineCase& c : cases) {
    SCOPED_TRACE((c.Fixture + u' ' + c.Name).toStdString());
    TGoldenCase golden = PasteCase(c.Name, QStringLiteral("paste/pointer_buffer.txt"));
    // The case is captured by value. The cast is to a reference, so options of another type would
    // raise std::bad_cast instead of being skipped silently.
    golden.Options = [c](TModuleEditorOptions& Options) {
      dynamic_cast<TKyxPascalEditorOptions&>(Options).SetPasteClassInsertsType(c.InsertsType);
    };
    // The function pointer is pasted as a type.
    golden.Script = [](TScriptedAnswerer& A) { A.Choose(1); };
    EXPECT_TRUE(RunGolden(c.Fixture, golden));
  }
}

// --- a single function pointer into a unit ---------------------------------------------------------

TEST_F(JarnexPasteTypesTest, AFunctionPointerTypeOffersAFunction) {
  struct TPointerCase {
    QString Name;
    // Position in the drop menu: 0 creates a function, 1 inserts the type, and no value stands for
    // a dismissed menu.
    std::optional<int> Choice;
  };
  const TPointerCase cases[] = {{QStringLiteral("function"), 0}, {QStringLiteral("pointer"), 1},
                                {QStringLiteral("dismissed"), std::nullopt}};
  for (const TPointerCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TGoldenCase golden = PasteCase(c.Name, QStringLiteral("paste/pointer_buffer.txt"));
    golden.Script = [c](TScriptedAnswerer& A) { A.Choose(c.Choice); };
    golden.Verify = [](TTextModuleLink&) {};
    EXPECT_TRUE(RunGolden(TypesVar, golden));
    // value(0) gives an empty string when no message was recorded, so a menu that never came up
    // fails the comparison instead of reading out of range. The question is expected in the
    // dismissed case too.
    EXPECT_EQ(Answerer().Messages().value(0),
              QStringLiteral("Choice: Create function from function pointer|Insert function pointer type"));
  }
}

// --- procedures into a class ---------------------------------------------------------------------

TEST_F(JarnexPasteTypesTest, RoutinesBecomeMethodsWithTheirBodiesOrATodoBody) {
  EXPECT_TRUE(RunGolden(TypesTarget, PasteCase(QStringLiteral("methods"), QStringLiteral("paste/proc_buffer.txt"),
                                               QStringLiteral("TFoo"))));
}

TEST_F(JarnexPasteTypesTest, NestedRoutinesBecomeMethodsWithTheirBodiesUnindented) {
  EXPECT_TRUE(RunGolden(TypesTarget, PasteCase(QStringLiteral("nested"), QStringLiteral("paste/nested_buffer.txt"),
                                               QStringLiteral("TFoo"))));
}

TEST_F(JarnexPasteTypesTest, RoutinesPastedIntoAnInterfaceGetNoImplementation) {
  TTextModuleLink& link = LinkText({"unit I;", "", "interface", "", "type", "  IFoo = interface", "  end;", "",
                                    "implementation", "", "end."});
  Paste(link, QStringLiteral("paste/proc_buffer.txt"), QStringLiteral("IFoo"));
  // The whole unit is compared, so the empty implementation section is part of the check. The
  // comment above Next moves along with its routine and gets the indent of the members.
  EXPECT_EQ(link.Buffer()->ToStringList(),
            (QStringList{"unit I;", "", "interface", "", "type", "  IFoo = interface", "    procedure Clear(Count: Integer);",
                         "    // Adds one.", "    function Next(Value: Integer): Integer;", "  end;",
                         "", "implementation", "", "end."}));
}

TEST_F(JarnexPasteTypesTest, ATextWithoutRoutinesIsRefused) {
  Link(TypesTarget);
  // This buffer holds enum types and no routine, so there is nothing to convert.
  std::unique_ptr<TStringList> nothing = BufferOf(QStringLiteral("paste/enums_buffer.txt"));
  auto* foo = ClassNamed(QStringLiteral("TFoo"));
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { Jarnex().PasteProcsAsMethods(foo, *nothing, false); }),
            QStringLiteral("No procedures found to convert to methods."));

}

// --- a single event type into a class --------------------------------------------------------------

TEST_F(JarnexPasteTypesTest, AnEventTypePastedIntoAClassOffersAnEventOrAHandler) {
  TGoldenCase golden = PasteCase(QStringLiteral("event"), QStringLiteral("paste/event_buffer.txt"), QStringLiteral("TFoo"));
  golden.Script = [](TScriptedAnswerer& A) { A.Choose(0); };
  EXPECT_TRUE(RunGolden(TypesTarget, golden));
  EXPECT_EQ(Answerer().Messages().value(0), QStringLiteral("Choice: Create Event property|Create Event Handler method"));

  // Dismissed: nothing changes.
  TTextModuleLink& link = Link(TypesTarget);
  // Taken from a newly opened unit, so the event pasted by the golden case above is not part of
  // the comparison.
  const QStringList before = link.Buffer()->ToStringList();
  Answerer().Choose(std::nullopt);
  Paste(link, QStringLiteral("paste/event_buffer.txt"), QStringLiteral("TFoo"));
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

TEST_F(JarnexPasteTypesTest, ADropAnswerRunningTheEventLoopSeesNoSwap) {
  TTextModuleLink& link = Link(TypesTarget);
  TModuleItem* tree = link.Module().get();
  // The count at this point is the mark for both later checks: it must be unchanged while the menu
  // is open and higher once the paste has returned.
  const int parses = link.ParseCount();
  // Shows that the subscriber was called at all. Without this flag its expectations would pass
  // unseen if the message were never sent.
  bool heard = false;
  // The handler captures the test's locals by reference, so it has to be unsubscribed before they
  // go out of scope.
  const int id = TOptionChoiceDialogMessage::Subscribe([&](TObject*, TMessageBase&) {
    heard = true;
    // A new tree is ready while the menu's event loop runs.
    link.Synchronizer()->MarkDirty();
    link.Reparse();
    QCoreApplication::processEvents();
    // The paste was handed an item of this tree as its target. A swap while the menu is open would
    // leave it working on items of a tree that is no longer the module's.
    EXPECT_EQ(link.Module().get(), tree) << "the tree swapped under the paste";
    EXPECT_EQ(link.ParseCount(), parses);
  });
  // Answer 1 is the handler method, which is why a procedure named Change is expected in the class
  // at the end.
  Answerer().Choose(1);
  Paste(link, QStringLiteral("paste/event_buffer.txt"), QStringLiteral("TFoo"));
  TOptionChoiceDialogMessage::Unsubscribe(id);
  EXPECT_TRUE(heard);
  EXPECT_GT(link.ParseCount(), parses) << "the parse is made once the paste is done";
  EXPECT_TRUE(link.Buffer()->ToStringList().contains(
      QStringLiteral("    procedure Change(Sender: TObject; Count: Integer);")));
}

// --- moving --------------------------------------------------------------------------------------

TEST_F(JarnexPasteTypesTest, MovesStayWithinKindVisibilityAndParent) {
  Link(Moves);
  TJarnexEditor& editor = Jarnex();
  const QString refusal = QStringLiteral("Cannot move beyond type, visibility or parent");
  // Across visibilities, across kinds, across parents.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.MoveItem(Member("TFoo", "Run"), Member("TFoo", "FCount")); }),
            refusal);
  // Both items are methods here, so the different parent class is enough for the refusal.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { editor.MoveItem(Member("TBar", "Go"), Member("TFoo", "Stop")); }),
            refusal);
  // A type next to another type is fine.
  EXPECT_NO_THROW(editor.VerifyMoveTarget(FindItem("TBar"), FindItem("TFoo")));
  // VerifyMoveTarget is called on its own, without MoveItem, so the allowed pairs are checked
  // without changing the unit.
  EXPECT_NO_THROW(editor.VerifyMoveTarget(Member("TFoo", "Stop"), Member("TFoo", "Run")));
  EXPECT_TRUE(editor.UnmovableItems().Contains(ckUses));
  EXPECT_TRUE(editor.UnmovableItems().Contains(ckEnumValue));
  EXPECT_FALSE(editor.UnmovableItems().Contains(ckMethod));
}

TEST_F(JarnexPasteTypesTest, MovingAnImplementationNextToAnotherClassAsksFirst) {
  TTextModuleLink& link = Link(Moves);
  const QStringList before = link.Buffer()->ToStringList();
  const QString question = QStringLiteral("This will move method TFoo.Run into the implementation\r\nof class TBar. Continue?");
  // The scripted answer belongs to this exact question, including the line break in its text; a
  // change of the wording has to be made here too.
  Answerer().Answer(question, mrCancel);
  // Cancelling ends in EAbort and not in a silent return, so a caller must expect the exception.
  // The buffer stays as it was.
  EXPECT_THROW(Jarnex().MoveItem(ImplOf("TFoo", "Run"), ImplOf("TBar", "Go")), EAbort);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  EXPECT_EQ(Answerer().Messages(), QStringList{QStringLiteral("Question: ") + question});

  Answerer().Answer(question, mrOk);
  // Both items are looked up again for this call instead of keeping pointers from before the first
  // attempt.
  Jarnex().MoveItem(ImplOf("TFoo", "Run"), ImplOf("TBar", "Go"));
  const QStringList after = link.Buffer()->ToStringList();
  // The body of Run now stands below that of Go although it belongs to TFoo: the move changes the
  // order of the text and not the class in the heading.
  EXPECT_GT(after.indexOf(QStringLiteral("procedure TFoo.Run;")), after.indexOf(QStringLiteral("procedure TBar.Go;")));
  // Within one class nothing is asked.
  Jarnex().MoveItem(ImplOf("TFoo", "Stop"), ImplOf("TFoo", "Run"));
  // One question from the cancelled move and one from the confirmed move; the third move, inside
  // TFoo, must add none.
  EXPECT_EQ(Answerer().Messages().size(), 2);
}

// --- unwrapping and commenting -------------------------------------------------------------------

TEST_F(JarnexPasteTypesTest, UnwrappingKeepsTheCommentBehindTheHeading) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("unwrapped");
  // The members are looked up inside the command, because the items of the golden unit exist only
  // once RunGolden has opened it.
  golden.Command = [this](TTextModuleLink&) {
    TList list;
    list.Add(Member("TFoo", "Draw"));
    list.Add(Member("TFoo", "Run"));
    Jarnex().UnwrapDeclarations(&list);
  };
  EXPECT_TRUE(RunGolden(Wrapped, golden));
}

TEST_F(JarnexPasteTypesTest, CommentingAMethodCommentsItsImplementationAndLeavesClassesOut) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("commented");
  // The class comes first in the list, so leaving it out must not keep the method after it from
  // being commented.
  golden.Command = [this](TTextModuleLink&) {
    TList list;
    list.Add(FindItem("TBar"));
    list.Add(Member("TFoo", "Run"));
    Jarnex().CommentEntities(list);
  };
  EXPECT_TRUE(RunGolden(Moves, golden));

  // A global routine: its declaration and its implementation.
  TTextModuleLink& unit = LinkText({"unit R;", "", "interface", "", "procedure Reset;", "", "implementation", "",
                                    "procedure Reset;", "begin", "end;", "", "end."});
  TList routine;
  // Only the one item found under this name is listed; the editor has to find the other half of
  // the routine itself.
  routine.Add(FindItem("Reset"));
  Jarnex().CommentEntities(routine);
  EXPECT_EQ(unit.Buffer()->ToStringList(),
            (QStringList{"unit R;", "", "interface", "", "// TODO: Reset", "//procedure Reset;", "", "implementation",
                         "", "// TODO: Reset", "//procedure Reset;", "//begin", "//end;", "", "end."}));

  // Only classes: nothing to do.
  TTextModuleLink& link = Link(Moves);
  const QStringList before = link.Buffer()->ToStringList();
  TList classes;
  classes.Add(FindItem("TBar"));
  Jarnex().CommentEntities(classes);
  // A list that holds nothing but classes is no error: the call returns normally and the buffer is
  // unchanged.
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

}  // namespace jarnex_paste_types
}  // namespace kyx::test
