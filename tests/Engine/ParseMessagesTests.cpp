/*
 * Checks the tree of parser messages: adding, grouping by category, copying, moving, clearing and
 * printing them, and then the design info attached to a module. The message tests share one root
 * item, made anew for each test. They add messages to it and read the results back through Texts,
 * which sees one item's own messages, and Child, which steps down to a category item. Messages and
 * children are separate lists, and many checks rest on that: an operation on the own messages must
 * leave the children alone. The design info tests use the base fixture and build a module
 * themselves.
 */
#include "Engine/ParseMessages.h"

#include "CodeModelTestSupport.h"
#include "Engine/ModuleItems.h"
#include "World/Dictionaries.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace kyx;
using kyx::test::CodeModelTest;

namespace {

using kyx::test::Q;

// The texts of the item's own messages, each prefixed with its category when it has one.
QStringList Texts(const TMessagesItem& Item) {
  // Messages that sit in category children are left out; reach those through Child. A message A in
  // category X gives "X:A" and an uncategorized B gives "B", so one list comparison checks text,
  // category spelling and order together.
  QStringList texts;
  for (int i = 0; i < Item.MsgCount(); ++i) {
    const TMessageDetails* msg = Item.Messages(i);
    texts.append(msg->Category().isEmpty() ? msg->Message() : msg->Category() + u':' + msg->Message());
  }
  return texts;
}

TMessagesItem& Child(const TMessagesItem& Item, int Index) {
  // Children hands out general code items, so the cast also checks that the child really is a
  // messages item. The index must exist; the grouping tests assert ChildCount before they come
  // here.
  auto* child = dynamic_cast<TMessagesItem*>(Item.Children(Index));
  EXPECT_NE(child, nullptr);
  return *child;
}

class MessagesItemTest : public CodeModelTest {
protected:
  void SetUp() override {
    CodeModelTest::SetUp();
    // Made after the base set-up and released before the base tear-down, so the item lives only
    // while the code model's test surroundings are in place.
    Messages = TCodeItem::NewItem<TMessagesItem>();
  }
  void TearDown() override {
    Messages.reset();
    CodeModelTest::TearDown();
  }
  // Line and column are fixed at 1 because the tests that use this look at text, category, type
  // and order only. The category is set on the message after it has been added.
  void Add(const char* Text, const char* Category = "", TSourceMessageType Type = smtInfo) {
    Messages->AddMessage(Q(Text), 1, 1, Type)->SetCategory(Q(Category));
  }
  std::unique_ptr<TMessagesItem> Messages;
};

TEST_F(MessagesItemTest, MessagesKeepTheirValuesAndOrder) {
  EXPECT_EQ(Messages->Kind(), ckError);
  EXPECT_EQ(Messages->LineNr(), 0);
  EXPECT_EQ(Messages->MsgCount(), 0);
  EXPECT_EQ(Messages->AsText(), QString());

  TMessageDetails* first = Messages->AddMessage(Q("Unexpected token \"end\""), 12, 3, smtError);
  // A new message has no category until SetCategory gives it one.
  EXPECT_EQ(first->Category(), QString());
  EXPECT_EQ(first->LineNumber(), 12);
  EXPECT_EQ(first->Column(), 3);
  EXPECT_EQ(first->MessageType(), smtError);
  Messages->AddMessage(Q("Anonymous method"), 40, 0, smtInfo)->SetCategory(Q("Anonymous methods"));
  ASSERT_EQ(Messages->MsgCount(), 2);
  // AddMessage returns the stored message itself, so setters called on the result, as with
  // SetCategory above, change the entry in the list.
  EXPECT_EQ(Messages->Messages(0), first);
  EXPECT_EQ(Messages->Messages(1)->Category(), "Anonymous methods");
  // A CR LF follows the last message too. Category, line and column do not appear, since a message
  // made by AddMessage has only the text it was given.
  EXPECT_EQ(Messages->AsText(), "Unexpected token \"end\"\r\nAnonymous method\r\n");

  // The child is there to show that ClearMessages drops the own messages only: the count goes to 0
  // while ChildCount stays at 1.
  TCodeItem::NewChild<TMessagesItem>(Messages.get());
  Messages->ClearMessages();
  EXPECT_EQ(Messages->MsgCount(), 0);
  EXPECT_EQ(Messages->ChildCount(), 1);
}

TEST_F(MessagesItemTest, EveryColumnKeepsItsValueAndTheTypeAndTextStay) {
  // Columns near zero, at the edges of the message's own bits and far beyond them.
  const int columns[] = {0,       1,         -1,        (1 << 23) - 1, -(1 << 23) + 1, 1 << 23, -(1 << 23),
                         1 << 24, -(1 << 24), 123456789, INT_MAX,      INT_MIN};
  // The table holds neighbours on both sides of an edge, such as 8388607 and 8388608 for 1 << 23,
  // and the same below zero. The messages of earlier rounds stay in the item until the end, so 12
  // columns leave 36 messages there.
  for (const int column : columns) {
    SCOPED_TRACE(column);
    // Made with the column, as a line-format message and as an unexpected token.
    TMessageDetails* plain = Messages->AddMessage(Q("plain"), 7, column, smtWarning);
    TMessageDetails* line = Messages->AddMessageLineFmt(Q("bad"), 8, column, smtInfo);
    TMessageDetails* token = Messages->AddUnexpectedToken(Q("end"), 9, column, smtError);
    EXPECT_EQ(plain->Column(), column);
    EXPECT_EQ(plain->MessageType(), smtWarning);
    EXPECT_EQ(plain->Message(), "plain");
    EXPECT_EQ(line->Column(), column);
    EXPECT_EQ(line->MessageType(), smtInfo);
    EXPECT_EQ(line->Message(), QStringLiteral("bad in line 8 col %1").arg(column));
    EXPECT_EQ(token->Column(), column);
    EXPECT_EQ(token->Message(), QStringLiteral("Unexpected token \"end\" in line 9 col %1").arg(column));

    // Copied, moved between narrow and wide, and set back.
    TMessageDetails copy;
    // Starts the copy with a large column of its own, so that Assign has to replace it fully even
    // when the source column is as small as 0.
    copy.SetColumn(1 << 30);
    copy.Assign(*line);
    EXPECT_EQ(copy.Column(), column);
    EXPECT_EQ(copy.MessageType(), smtInfo);
    EXPECT_EQ(copy.Message(), line->Message());
    // For a column such as INT_MAX this goes from wide to narrow and back on the same message. The
    // type must come through both changes.
    plain->SetColumn(5);
    EXPECT_EQ(plain->Column(), 5);
    plain->SetColumn(column);
    EXPECT_EQ(plain->Column(), column);
    EXPECT_EQ(plain->MessageType(), smtWarning);
    // A line-format message that is given another column keeps the text it had.
    const QString before = line->Message();
    // The new column has to differ from the present one, or the setter would have nothing to
    // change; 4 steps in should 3 be added to the table.
    line->SetColumn(column == 3 ? 4 : 3);
    EXPECT_EQ(line->Message(), before);
    EXPECT_EQ(line->MessageType(), smtInfo);
    // The opposite direction: a new type must not disturb the column.
    token->SetMessageType(smtWarning);
    EXPECT_EQ(token->MessageType(), smtWarning);
    EXPECT_EQ(token->Column(), column);
  }
  Messages->ClearMessages();
}

TEST_F(MessagesItemTest, LineMessagesAreFilledInOnePass) {
  struct TCase {
    const char* Msg;
    int Line, Column;
    const char* Text;
  };
  const TCase cases[] = {
      {"Unmatched", 12, 3, "Unmatched in line 12 col 3"},
      {"100% done", 1, 0, "100% done in line 1 col 0"},
      {"Missing %s and %d", 7, 9, "Missing %s and %d in line 7 col 9"},
      {"", 0, 0, " in line 0 col 0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Msg);
    TMessageDetails* msg = Messages->AddMessageLineFmt(Q(c.Msg), c.Line, c.Column, smtWarning);
    EXPECT_EQ(msg->Message(), Q(c.Text));
    EXPECT_EQ(msg->LineNumber(), c.Line);
    EXPECT_EQ(msg->Column(), c.Column);
    EXPECT_EQ(msg->MessageType(), smtWarning);
  }
}

// A message that names its line only reads "<Msg> in line <Line>", and keeps that text when
// moved or copied, as every line message does.
TEST_F(MessagesItemTest, ALineOnlyMessageNamesItsLineAndKeepsItsText) {
  // The last argument, false, keeps the column out of the text only; column 1 is still stored and
  // comes back from Column().
  TMessageDetails* msg = Messages->AddMessageLineFmt(Q("Irregular Comment or Attribute in TFoo"), 48, 1, smtInfo, false);
  EXPECT_EQ(msg->Message(), Q("Irregular Comment or Attribute in TFoo in line 48"));
  EXPECT_EQ(msg->LineNumber(), 48);
  EXPECT_EQ(msg->Column(), 1);
  EXPECT_EQ(msg->MessageType(), smtInfo);
  TMessageDetails copy;
  copy.Assign(*msg);
  msg->SetLineNumber(50);
  msg->SetColumn(4);
  EXPECT_EQ(msg->Message(), Q("Irregular Comment or Attribute in TFoo in line 48"));
  EXPECT_EQ(copy.Message(), Q("Irregular Comment or Attribute in TFoo in line 48"));
  EXPECT_EQ(Messages->GetAsText(), Q("Irregular Comment or Attribute in TFoo in line 48\r\n"));
}

// An unexpected-token message reads as the parser's text of it, and keeps that text when moved,
// copied or given a new one, as every line message does.
TEST_F(MessagesItemTest, AnUnexpectedTokenMessageReadsAsItsWholeText) {
  // The token goes between double quotes just as it is. One that has single quotes keeps them,
  // "%s" is no format mark, and an empty token leaves an empty pair of quotes.
  const struct {
    const char* Token;
    const char* Text;
  } cases[] = {
      {"'arg2'", "Unexpected token \"'arg2'\" in line 204 col 91"},
      {"%s", "Unexpected token \"%s\" in line 204 col 91"},
      {"", "Unexpected token \"\" in line 204 col 91"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Token);
    // UnexpectedTokenText gives only the part before the position, so the position is added here
    // to compare it with the same expected text as the stored message.
    EXPECT_EQ(TMessageDetails::UnexpectedTokenText(Q(c.Token)) + Q(" in line 204 col 91"), Q(c.Text));
    TMessageDetails* msg = Messages->AddUnexpectedToken(Q(c.Token), 204, 91, smtError);
    EXPECT_EQ(msg->Message(), Q(c.Text));
    EXPECT_EQ(msg->LineNumber(), 204);
    EXPECT_EQ(msg->Column(), 91);
    EXPECT_EQ(msg->MessageType(), smtError);
    TMessageDetails copy;
    copy.Assign(*msg);
    EXPECT_EQ(copy.Message(), Q(c.Text));
    msg->SetLineNumber(300);
    EXPECT_EQ(msg->Message(), Q(c.Text));
    EXPECT_EQ(msg->LineNumber(), 300);
    // A new text replaces the built one as a whole; no position is added behind "Other".
    copy.SetMessage(Q("Other"));
    EXPECT_EQ(copy.Message(), Q("Other"));
  }
  EXPECT_TRUE(Messages->GetAsText().startsWith(Q(cases[0].Text) + Q("\r\n")));
}

// The text of a line message is the one it was given: moving the message to another line or
// column, copying it or giving it a new text behaves as with a text kept whole.
TEST_F(MessagesItemTest, ALineMessageKeepsItsTextWhenMovedOrCopied) {
  TMessageDetails* moved = Messages->AddMessageLineFmt(Q("Unmatched $REGION"), 12, 3, smtError);
  moved->SetLineNumber(40);
  moved->SetColumn(7);
  EXPECT_EQ(moved->Message(), Q("Unmatched $REGION in line 12 col 3"));
  EXPECT_EQ(moved->LineNumber(), 40);
  EXPECT_EQ(moved->Column(), 7);

  TMessageDetails* same = Messages->AddMessageLineFmt(Q("Invalid token"), 5, 2, smtError);
  // Setting the values the message already has must leave the text alone as well.
  same->SetLineNumber(5);
  same->SetColumn(2);
  EXPECT_EQ(same->Message(), Q("Invalid token in line 5 col 2"));

  TMessageDetails copy;
  copy.Assign(*Messages->AddMessageLineFmt(Q("Invalid token"), 8, 1, smtWarning));
  EXPECT_EQ(copy.Message(), Q("Invalid token in line 8 col 1"));
  copy.SetLineNumber(9);
  EXPECT_EQ(copy.Message(), Q("Invalid token in line 8 col 1"));

  TMessageDetails* renamed = Messages->AddMessageLineFmt(Q("Invalid token"), 2, 2, smtWarning);
  renamed->SetMessage(Q("Other"));
  renamed->SetLineNumber(3);
  EXPECT_EQ(renamed->Message(), Q("Other"));
  EXPECT_EQ(Messages->GetAsText(), Q("Unmatched $REGION in line 12 col 3\r\nInvalid token in line 5 col 2\r\n"
                                     "Invalid token in line 8 col 1\r\nOther\r\n"));
}

TEST_F(MessagesItemTest, TheAccumulatedTypeIsTheMostSevereOwnMessage) {
  struct TCase {
    std::vector<TSourceMessageType> Types;
    TSourceMessageType Expected;
  };
  // The most severe type stands first, in the middle or last, so taking simply the first or last
  // message would fail: info, warning, info must give smtWarning. Without messages the result is
  // smtInfo, the mildest of the three.
  const TCase cases[] = {
      {{}, smtInfo},
      {{smtInfo, smtWarning, smtInfo}, smtWarning},
      {{smtWarning, smtError}, smtError},
      {{smtError, smtInfo}, smtError},
      {{smtInfo}, smtInfo},
  };
  for (const TCase& c : cases) {
    // The rows share one item, so it is emptied first. An error left over from the third row would
    // spoil the last one, which expects smtInfo.
    Messages->ClearMessages();
    for (TSourceMessageType t : c.Types) Messages->AddMessage(Q("m"), 1, 1, t);
    EXPECT_EQ(Messages->GetAccumulatedType(), c.Expected) << c.Types.size();
  }
  // Category items are not looked at.
  Messages->ClearMessages();
  // The only error sits in the child X and the root has no message of its own, so the root must
  // answer smtInfo.
  Messages->AssureChildCat(Q("X"))->AddMessage(Q("e"), 1, 1, smtError);
  EXPECT_EQ(Messages->GetAccumulatedType(), smtInfo);
}

TEST_F(MessagesItemTest, CategoriesGroupMessagesInOrderAndSortByName) {
  // "X" and "x" differ in case only and must end up in one category item; B has no category and
  // must stay on the root.
  Add("A", "X");
  Add("B");
  Add("C", "x");
  Add("D", "Y");
  Messages->Categorize();

  EXPECT_EQ(Texts(*Messages), QStringList{"B"});
  ASSERT_EQ(Messages->ChildCount(), 2);
  // The last message of a category is met first, so its spelling names the category.
  EXPECT_EQ(Child(*Messages, 0).Category(), "x");
  // Although the messages are met from the last to the first, A must still come before C. Each
  // keeps its own spelling of the category, whatever the item that holds them is called.
  EXPECT_EQ(Texts(Child(*Messages, 0)), (QStringList{"X:A", "x:C"}));
  EXPECT_EQ(Child(*Messages, 1).Category(), "Y");
  EXPECT_EQ(Texts(Child(*Messages, 1)), QStringList{"Y:D"});
  EXPECT_EQ(Child(*Messages, 0).Kind(), ckError);
}

TEST_F(MessagesItemTest, CategorizingAgainLosesNoMessage) {
  Add("A", "To-do");
  Add("B");
  Add("C", "With");
  Messages->Categorize();
  // Added after the first grouping.
  Add("D", "To-do");
  Add("E");
  Add("F", "Anonymous methods");
  // The item for To-do exists by now, so D has to join A there instead of opening a second one.
  // The next call finds nothing left to move and must change nothing.
  Messages->Categorize();
  Messages->Categorize();

  EXPECT_EQ(Texts(*Messages), (QStringList{"B", "E"}));
  // The order is by name, not by arrival: "Anonymous methods" came last and stands first.
  ASSERT_EQ(Messages->ChildCount(), 3);
  EXPECT_EQ(Texts(Child(*Messages, 0)), QStringList{"Anonymous methods:F"});
  EXPECT_EQ(Texts(Child(*Messages, 1)), (QStringList{"To-do:A", "To-do:D"}));
  EXPECT_EQ(Texts(Child(*Messages, 2)), QStringList{"With:C"});
}

TEST_F(MessagesItemTest, CategoryItemsAreFoundWithoutRegardToCase) {
  TMessagesItem* todo = Messages->AssureChildCat(Q("To-Do"));
  EXPECT_EQ(todo->Parent(), Messages.get());
  EXPECT_EQ(todo->Category(), "To-Do");
  // The first call made the item; a later one with the same letters in other case returns that
  // item and keeps its spelling "To-Do".
  EXPECT_EQ(Messages->AssureChildCat(Q("TO-DO")), todo);
  EXPECT_NE(Messages->AssureChildCat(Q("With")), todo);
  EXPECT_EQ(Messages->ChildCount(), 2);
  // Messages without a category belong to the parent itself, so asking for a child with an empty
  // category breaks a precondition and raises.
  EXPECT_THROW(Messages->AssureChildCat(QString()), EAssertionFailed);

  // Sorting compares the letters A to Z without regard to case.
  EXPECT_LT(CompareMessageCategories(Messages->AssureChildCat(Q("alpha")), todo), 0);
  EXPECT_EQ(CompareMessageCategories(todo, todo), 0);
}

TEST_F(MessagesItemTest, AssignCopiesTheOwnMessagesAndTheCategory) {
  Add("A", "X", smtError);
  Messages->AddMessage(Q("B"), 4, 2, smtWarning);
  Messages->SetCategory(Q("Top"));
  Messages->SetName(Q("Errors"));
  // The name "Errors" and this child are set only so that the checks below can show that Assign
  // leaves both behind.
  Messages->AssureChildCat(Q("Z"))->AddMessage(Q("child"), 1, 1, smtInfo);

  auto copy = TCodeItem::NewItem<TMessagesItem>();
  // Gives the target a message of its own, to tell replacing from appending.
  copy->AddMessage(Q("old"), 1, 1, smtInfo);
  copy->Assign(Messages.get());
  EXPECT_EQ(Texts(*copy), (QStringList{"X:A", "B"}));
  EXPECT_NE(copy->Messages(0), Messages->Messages(0));  // copies, not shared
  EXPECT_EQ(copy->Messages(1)->LineNumber(), 4);
  EXPECT_EQ(copy->Messages(1)->Column(), 2);
  EXPECT_EQ(copy->Messages(1)->MessageType(), smtWarning);
  EXPECT_EQ(copy->Messages(0)->MessageType(), smtError);
  EXPECT_EQ(copy->Category(), "Top");
  EXPECT_EQ(copy->ChildCount(), 0);
  EXPECT_EQ(copy->Name(), QString());  // a messages source copies the messages only

  // Self-assignment must be noticed before the target is emptied, or the two messages would be
  // lost along with the source.
  copy->Assign(copy.get());
  EXPECT_EQ(copy->MsgCount(), 2);

  // Any other code item goes to the code item's Assign.
  auto other = TCodeItem::NewItem<kyx::test::TTestItem>(ckField, Q("Other"));
  other->SetLineNr(9);
  // The source is no messages item here, so name and line number are taken over, while the two
  // messages in the copy stay.
  copy->Assign(other.get());
  EXPECT_EQ(copy->Name(), "Other");
  EXPECT_EQ(copy->LineNr(), 9);
  EXPECT_EQ(copy->MsgCount(), 2);
}

TEST_F(MessagesItemTest, TakeMessagesMovesTheOwnMessagesAndCopiesTheCategory) {
  Add("A", "X", smtError);
  Messages->AddMessageLineFmt(Q("B"), 4, 2, smtWarning);
  Messages->SetCategory(Q("Top"));
  Messages->AssureChildCat(Q("Z"))->AddMessage(Q("child"), 1, 1, smtInfo);
  // The addresses are noted before the move; comparing them afterwards tells handing over the
  // objects from copying their contents.
  const TMessageDetails* first = Messages->Messages(0);
  const TMessageDetails* second = Messages->Messages(1);

  auto target = TCodeItem::NewItem<TMessagesItem>();
  target->AddMessage(Q("old"), 1, 1, smtInfo);
  target->TakeMessages(*Messages);
  EXPECT_EQ(Texts(*target), (QStringList{"X:A", "B in line 4 col 2"}));
  // The same messages, not copies; the source keeps none of them, and its children theirs.
  ASSERT_EQ(target->MsgCount(), 2);
  EXPECT_EQ(target->Messages(0), first);
  EXPECT_EQ(target->Messages(1), second);
  EXPECT_EQ(target->Category(), "Top");
  EXPECT_EQ(target->ChildCount(), 0);
  EXPECT_EQ(Messages->MsgCount(), 0);
  EXPECT_EQ(Texts(Child(*Messages, 0)), QStringList{"child"});

  // Taking from itself must change nothing; emptying the target first would lose both messages.
  target->TakeMessages(*target);
  EXPECT_EQ(target->MsgCount(), 2);
  // An empty source leaves the target empty, as Assign does.
  target->TakeMessages(*Messages);
  EXPECT_EQ(target->MsgCount(), 0);
}

TEST_F(MessagesItemTest, TheStateHoldsTheMessagesOnOneLine) {
  Messages->AddMessage(Q("first"), 1, 1, smtError);
  Messages->AddMessage(Q("C:\\path"), 2, 1, smtError);
  TDictionary state;
  Messages->GetStateAttrs(state);
  // A message ends with \N instead of a line break, and a backslash within the text is doubled. So
  // C:\path becomes C:\\path, and its own backslash cannot be taken for the start of an end mark.
  EXPECT_EQ(state.Values(Q("Messages")), Q("first\\NC:\\\\path\\N"));
  EXPECT_EQ(state.Values(Q("Kind")), "ckError");
}

// --- design info ----------------------------------------------------------------------------

TEST_F(CodeModelTest, ANewDesignInfoReplacesTheModulesFormerOne) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  TModuleDesignInfo* plain = TModuleDesignInfo::Create(module.get());
  // Create attaches the new info to the module; the pointer it returns is for use only and must
  // not be deleted by the caller.
  EXPECT_EQ(module->DesignInfo(), plain);
  EXPECT_EQ(plain->Module(), module.get());
  EXPECT_EQ(plain->Language(), module->Language());

  // The module holds this info instead of the plain one from here on, so the test does not touch
  // plain again.
  TDFMModuleDesignInfo* form = TDFMModuleDesignInfo::Create(module.get(), 4);
  EXPECT_EQ(module->DesignInfo(), form);
  EXPECT_EQ(form->LineNr(), 4);
  form->SetDesignClass(Q("TMainForm"));
  EXPECT_TRUE(form->IsDesignClass(Q("tmainform")));
  EXPECT_FALSE(form->IsDesignClass(Q("TOtherForm")));

  // Giving the module its own design info again changes nothing.
  module->SetDesignInfo(std::unique_ptr<TModuleDesignInfo>(form));
  // The unique_ptr above wraps an object the module already holds. SetDesignInfo must see that
  // both are the same, because freeing the former info as usual would leave form dangling.
  EXPECT_EQ(module->DesignInfo(), form);
  module->SetDesignInfo(nullptr);
  EXPECT_EQ(module->DesignInfo(), nullptr);

  EXPECT_THROW(TModuleDesignInfo::Create(nullptr), EAssertionFailed);
  EXPECT_THROW(TDFMModuleDesignInfo::Create(nullptr, 1), EAssertionFailed);
}

TEST_F(CodeModelTest, TheFormDirectiveLineMovesWithEditsAtOrBeforeIt) {
  struct TCase {
    bool Insert;
    int Position, NrLines, Expected;
  };
  const TCase cases[] = {
      {true, 2, 3, 13}, {true, 10, 3, 13}, {true, 11, 3, 10},
      {false, 2, 3, 7}, {false, 10, 3, 7}, {false, 11, 3, 10},
  };
  auto module = TCodeItem::NewItem<TModuleItem>();
  for (const TCase& c : cases) {
    TDFMModuleDesignInfo* form = TDFMModuleDesignInfo::Create(module.get(), 10);
    if (c.Insert)
      form->CodeLinesInserted(c.Position, c.NrLines);
    else
      form->CodeLinesDeleted(c.Position, c.NrLines);
    EXPECT_EQ(form->LineNr(), c.Expected) << c.Insert << ' ' << c.Position;
  }
  // The plain design info has no line to move.
  TModuleDesignInfo* plain = TModuleDesignInfo::Create(module.get());
  plain->CodeLinesInserted(0, 5);
  // This edit goes through the module instead of the info; the module must still hold the same
  // object afterwards.
  module->CodeLinesDeleted(nullptr, 0, 5);
  EXPECT_EQ(module->DesignInfo(), plain);
}

TEST(CustomCodeItem, IsACustomItem) {
  // Built directly, without NewItem, so the kind has to come from construction alone.
  TCustomCodeItem item;
  EXPECT_EQ(item.Kind(), ckCustom);
}

}  // namespace
