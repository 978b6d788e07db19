// The drop choice: no choice, a single choice answered without a question, and several
// choices asked on the message bus (scripted, the default without a listener, dismissed).
#include "Editing/DropPopupHandlers.h"
#include "Editing/TextHost/Scripting.h"

#include <gtest/gtest.h>

#include <optional>

namespace kyx::test {
namespace drop_popup {

// Builds the two-entry list that the multi-choice rows share. The option values 4 and 7 are not
// positions in the list, so a result that is an index instead of the entry's own value fails. Only
// the first entry's flag varies; the second entry must be the default once the first is disabled.
TDropHandlerOptions TwoWays(bool FirstEnabled) {
  TDropHandlerOptions options;
  AddDropOption(QStringLiteral("Create function from function pointer"), 4, FirstEnabled, options);
  AddDropOption(QStringLiteral("Insert function pointer type"), 7, options);
  return options;
}

struct TDropCase {
  const char* Name;
  TDropHandlerOptions Options;
  bool Listening;                 // a scripted answerer listens on the bus
  std::optional<int> Scripted;    // its answer: the option chosen, none for a dismissal
  bool Result;
  int Option;                     // the option afterwards (starts at -1)
  bool Asked;                     // the question went out
};

TEST(DropPopupHandlerTest, SelectOptionTable) {
  TDropHandlerOptions single;
  // The only entry is disabled on purpose: its row still expects true and 3, so a list of one is
  // answered without regard to the flag.
  AddDropOption(QStringLiteral("Only"), 3, false, single);
  // A false result comes in two forms: an empty list leaves the caller's -1 untouched, while a
  // dismissal or a disabled entry given as the answer sets the option to 0.
  const TDropCase cases[] = {
      {"no choice", {}, true, std::nullopt, false, -1, false},
      {"one disabled choice", single, true, std::nullopt, true, 3, false},
      {"several, scripted second", TwoWays(true), true, 7, true, 7, true},
      {"several, scripted first", TwoWays(true), true, 4, true, 4, true},
      {"several, dismissed", TwoWays(true), true, std::nullopt, false, 0, true},
      {"several, no listener", TwoWays(true), false, std::nullopt, true, 4, false},
      {"several, no listener, first disabled", TwoWays(false), false, std::nullopt, true, 7, false},
      {"several, a disabled entry answered", TwoWays(false), true, 4, false, 0, true},
  };
  for (const TDropCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Declared inside the loop so that no answerer from an earlier row is still alive when a row
    // without a listener runs.
    std::optional<TScriptedAnswerer> answerer;
    if (c.Listening) {
      answerer.emplace();
      // Lists of fewer than two entries ask nothing, so an answer scripted for them would stay
      // queued and fail the check on pending answers.
      if (c.Options.size() > 1) answerer->Choose(c.Scripted);
    }
    // -1 is not an option value in the table, which lets an untouched variable be told from one
    // set to 0.
    int option = -1;
    EXPECT_EQ(TDropPopupHandler::SelectOption(c.Options, option), c.Result);
    EXPECT_EQ(option, c.Option);
    if (answerer) {
      EXPECT_EQ(answerer->Messages().size(), c.Asked ? 1 : 0) << answerer->Messages().join(u'\n').toStdString();
      EXPECT_TRUE(answerer->Failures().isEmpty());
      EXPECT_EQ(answerer->PendingAnswers(), 0);
    }
  }
}

TEST(DropPopupHandlerTest, TheMenuListsEveryChoiceInOrder) {
  TScriptedAnswerer answerer;
  answerer.Choose(7);
  int option = 0;
  // The first entry is disabled here, yet the recorded question must still name it.
  ASSERT_TRUE(TDropPopupHandler::SelectOption(TwoWays(false), option));
  EXPECT_EQ(answerer.Messages(),
            QStringList{QStringLiteral("Choice: Create function from function pointer|Insert function pointer type")});

  TDropPopupHandler handler;
  handler.BuildPopup(TwoWays(false));
  ASSERT_EQ(handler.Popup().size(), 2u);
  EXPECT_EQ(handler.Popup()[0].Option, 4);
  EXPECT_FALSE(handler.Popup()[0].Enabled);
  EXPECT_EQ(handler.Popup()[1].Caption, QStringLiteral("Insert function pointer type"));
  EXPECT_FALSE(handler.Accepted());
  // A click takes the option's value, not its position: 7 selects the second entry, and Accepted
  // turns true only after it.
  handler.ItemClick(7);
  EXPECT_TRUE(handler.Accepted());
  EXPECT_EQ(handler.Option(), 7);
}

}  // namespace drop_popup
}  // namespace kyx::test
