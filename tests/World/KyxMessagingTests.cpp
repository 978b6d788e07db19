/*
 * Tests the typed messages by which code asks or reports something without knowing who shows it,
 * and the handler that answers them through dialog functions. A sender calls Execute on a message
 * class, listeners subscribed to that class run, and a request returns the answer they set or its
 * default. Subscriptions live in a shared manager and outlast a test, so each one has to be
 * removed again. The fixture in the second half puts recording functions in place of real dialogs
 * and finalizes the handler after each test.
 */
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "World/Kyx.Messaging.Dialogs.h"
#include "World/Kyx.Messaging.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kyx {
namespace {

// Message classes that count their instances, to see that every message is freed.
int GLiveMessages = 0;

// A notification with an int value. The class passes itself to TKyxMessageClass, so its
// subscriptions are kept apart from those of other message classes. The constructor and destructor
// keep GLiveMessages equal to the number of living instances.
class TCountedNote : public TKyxMessageClass<TCountedNote, TKyxMessage<int>> {
public:
  explicit TCountedNote(int V) : TKyxMessageClass(V) { ++GLiveMessages; }
  ~TCountedNote() override { --GLiveMessages; }
};

// The same counting for a request, a message that carries a text and brings back an int answer.
class TCountedRequest : public TKyxMessageClass<TCountedRequest, TRequestDialogMessage<int>> {
public:
  explicit TCountedRequest(const QString& Text) : TKyxMessageClass(Text) { ++GLiveMessages; }
  ~TCountedRequest() override { --GLiveMessages; }
  // Default is the answer the caller gets if no listener sets another one.
  static int Execute(TObject* Sender, const QString& Text, int Default) {
    return ExecuteRequest<TCountedRequest>(Sender, Text, Default);
  }
};

// Unsubscribes on scope exit, so a failing test leaves no listener behind.
template <typename TMsg>
struct TScopedListener {
  // The id returned by Subscribe is the handle for the later removal, so it is stored for the
  // destructor.
  explicit TScopedListener(TMessageListener L) : FId(TMsg::Subscribe(std::move(L))) {}
  ~TScopedListener() { TMsg::Unsubscribe(FId, true); }
  int FId;
};

TEST(KyxMessaging, RequestsWithoutListenerKeepTheirDefault) {
  EXPECT_FALSE(TConfirmDialogMessage::Execute(nullptr, QStringLiteral("Go?"), false));
  EXPECT_TRUE(TConfirmDialogMessage::Execute(nullptr, QStringLiteral("Go?"), true));
  // No default is passed here; Yes is what this request gives back when nobody answers.
  EXPECT_EQ(TConfirmCancelDialogMessage::Execute(nullptr, QStringLiteral("Save?")), TYesNoCancel::Yes);
  EXPECT_EQ(TMessageDlg::ConfirmCancel(nullptr, QStringLiteral("Save?")), TYesNoCancel::Yes);
  // Reports without a listener go nowhere and do not fail.
  TMessageDlg::Error(nullptr, QStringLiteral("Broken"));
  TInfoDialogMessage::Execute(nullptr, QStringLiteral("Note"));
}

TEST(KyxMessaging, ListenerAnswersAndSeesTextAndDefault) {
  QString seenText;
  // Starts as true, so that finding false afterwards proves the listener ran and saw the default.
  bool seenDefault = true;
  TScopedListener<TConfirmDialogMessage> listener([&](TObject*, TMessageBase& M) {
    // The cast relies on delivery by exact class: this listener receives no other message type.
    auto& request = static_cast<TConfirmDialogMessage&>(M);
    seenText = request.MessageText();
    // Until SetAnswer is called, Answer holds the default given to Execute, so it has to be read
    // first.
    seenDefault = request.Answer();
    request.SetAnswer(true);
  });
  EXPECT_TRUE(TConfirmDialogMessage::Execute(nullptr, QStringLiteral("Delete it?"), false));
  EXPECT_EQ(seenText, QStringLiteral("Delete it?"));
  EXPECT_FALSE(seenDefault);
}

TEST(KyxMessaging, DeliveryIsByExactClass) {
  int baseHeard = 0;
  int errorHeard = 0;
  // Subscribing to a base class does not bring in the messages of derived classes: the error
  // reaches its own listener alone, and the information message reaches neither.
  TScopedListener<TBaseDialogMessage> base([&](TObject*, TMessageBase&) { ++baseHeard; });
  TScopedListener<TErrorDialogMessage> error([&](TObject*, TMessageBase&) { ++errorHeard; });
  TErrorDialogMessage::Execute(nullptr, QStringLiteral("x"));
  TInfoDialogMessage::Execute(nullptr, QStringLiteral("y"));
  EXPECT_EQ(baseHeard, 0);
  EXPECT_EQ(errorHeard, 1);
  // A yes/no/cancel listener does not answer a yes/no question.
  TScopedListener<TConfirmCancelDialogMessage> cancel([](TObject*, TMessageBase& M) {
    static_cast<TConfirmCancelDialogMessage&>(M).SetAnswer(TYesNoCancel::Cancel);
  });
  // The result is the default, because the listener above belongs to another request class.
  EXPECT_TRUE(TConfirmDialogMessage::Execute(nullptr, QStringLiteral("q"), true));
  EXPECT_EQ(TConfirmCancelDialogMessage::Execute(nullptr, QStringLiteral("q")), TYesNoCancel::Cancel);
}

TEST(KyxMessaging, RaisingListenerReachesRequesterAndMessageIsFreed) {
  // The counter is global, so each test that reads it starts it from zero.
  GLiveMessages = 0;
  TScopedListener<TCountedRequest> listener(
      [](TObject*, TMessageBase&) { throw std::runtime_error("listener failed"); });
  // The exception passes through Execute to the asker, and the request must be destroyed on the
  // way out.
  EXPECT_THROW(TCountedRequest::Execute(nullptr, QStringLiteral("q"), 7), std::runtime_error);
  EXPECT_EQ(GLiveMessages, 0);
}

TEST(KyxMessaging, NotificationsAreFreedAfterDeliveryEvenWhenAListenerRaises) {
  GLiveMessages = 0;
  {
    // The inner block ends this listener before the raising one subscribes, so the two do not hear
    // the same message.
    int value = -1;
    TScopedListener<TCountedNote> listener(
        [&](TObject*, TMessageBase& M) { value = static_cast<TCountedNote&>(M).Value(); });
    TCountedNote::Execute(nullptr, 42);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(GLiveMessages, 0);
  }
  TScopedListener<TCountedNote> raising([](TObject*, TMessageBase&) { throw std::runtime_error("no"); });
  EXPECT_THROW(TCountedNote::Execute(nullptr, 1), std::runtime_error);
  EXPECT_EQ(GLiveMessages, 0);
  // A message the caller keeps stays alive.
  TCountedNote kept(5);
  // SendMessage takes a message that the caller owns, so it must not destroy it even when a
  // listener raises. The one living instance counted below is kept itself.
  EXPECT_THROW(TCountedNote::SendMessage(nullptr, kept), std::runtime_error);
  EXPECT_EQ(GLiveMessages, 1);
}

TEST(KyxMessaging, ClassListChangedCarriesZeroAndNoSender) {
  int calls = 0;
  TObject dummy;
  // Starts at a real object, so that nullptr afterwards can come from the listener alone. value
  // starts at -1 for the same reason, as 0 is the expected result.
  TObject* sender = &dummy;
  int value = -1;
  TScopedListener<TClassListChanged> listener([&](TObject* S, TMessageBase& M) {
    ++calls;
    sender = S;
    value = static_cast<TClassListChanged&>(M).Value();
  });
  TClassListChanged::Notify();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, nullptr);
  EXPECT_EQ(value, 0);
}

TEST(KyxMessaging, ListenersRunInSubscriptionOrderAndChangesDuringDeliveryAreSafe) {
  std::vector<int> order;
  int lateId = 0;
  int secondId = 0;
  // In the first delivery this listener removes the second before its turn and adds a third. The
  // removed one must stay silent and the new one must wait for the next message, so order is {1}
  // and then {1, 3}. The ids are captured by reference because secondId gets its value after this
  // lambda is made.
  const int firstId = TCountedNote::Subscribe([&](TObject*, TMessageBase&) {
    order.push_back(1);
    // Removing a later listener and adding a new one while delivering.
    TCountedNote::Unsubscribe(secondId, false);
    // The listener runs in both deliveries, and the test on lateId keeps it from subscribing the
    // third one twice.
    if (lateId == 0) lateId = TCountedNote::Subscribe([&](TObject*, TMessageBase&) { order.push_back(3); });
  });
  secondId = TCountedNote::Subscribe([&](TObject*, TMessageBase&) { order.push_back(2); });
  TCountedNote::Execute(nullptr, 0);
  EXPECT_EQ(order, std::vector<int>({1}));
  order.clear();
  TCountedNote::Execute(nullptr, 0);
  EXPECT_EQ(order, std::vector<int>({1, 3}));
  TCountedNote::Unsubscribe(firstId, true);
  TCountedNote::Unsubscribe(lateId, true);
  // Listeners are counted by exact class in the manager shared by messages with this base, so zero
  // shows that the test left nothing behind.
  EXPECT_EQ(TKyxMessage<int>::Manager().ListenerCount(typeid(TCountedNote)), 0);
}

// An object whose method listens. The count is kept per object, which shows which subscription was
// heard.
class TNoteCounter {
public:
  void Heard(TObject*, TMessageBase&) { ++FCount; }
  int FCount = 0;
};

TEST(KyxMessaging, MethodSubscriptionsAreRemovedByObjectAndMethod) {
  TNoteCounter a;
  TNoteCounter b;
  TCountedNote::Subscribe(&a, &TNoteCounter::Heard);
  TCountedNote::Subscribe(&b, &TNoteCounter::Heard);
  TCountedNote::Execute(nullptr, 0);
  // Both objects use the same method, so a removal by method alone would silence b as well. a
  // hears one message and b hears two.
  TCountedNote::Unsubscribe(&a, &TNoteCounter::Heard);
  TCountedNote::Execute(nullptr, 0);
  EXPECT_EQ(a.FCount, 1);
  EXPECT_EQ(b.FCount, 2);
  TCountedNote::Unsubscribe(&b, &TNoteCounter::Heard);
  EXPECT_EQ(TKyxMessage<int>::Manager().ListenerCount(typeid(TCountedNote)), 0);
}

// --- the dialog handler over a recording message box --------------------------------------

struct TBoxCall {
  QString Text;
  TMsgDlgType DlgType;
  TMsgDlgButtons Buttons;
  TMsgDlgBtn DefaultButton;
};

// Puts a recording function in place of the message box. Tests pass Box() to
// InitializeDialogMessagingHandler, send messages, and then look at FCalls for what would have
// been shown. FResult decides how the box closes.
class DialogHandlerTest : public ::testing::Test {
protected:
  // The box "closes" with Result; mrNone means "as if Enter was pressed": the default button.
  TMessageDlgFunc Box() {
    // The lambda captures the fixture and reads FResult at each call, so a test can change the
    // result after the handler is set up.
    return [this](const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpCtx,
                  TMsgDlgBtn Default) -> TModalResult {
      EXPECT_EQ(HelpCtx, 0);
      FCalls.push_back({Msg, Type, Buttons, Default});
      if (FResult != mrNone) return FResult;
      // Turns the default button into the result it would close with. Buttons other than Yes, No
      // and Cancel count as OK.
      return Default == mbYes ? mrYes : Default == mbNo ? mrNo : Default == mbCancel ? mrCancel : mrOk;
    };
  }
  // The handler holds a function that points to this fixture, so it must be gone before the
  // fixture is. Otherwise later tests that expect defaults without a listener would also reach it.
  void TearDown() override { FinalizeDialogMessagingHandler(); }

  std::vector<TBoxCall> FCalls;
  TModalResult FResult = mrNone;
};

TEST_F(DialogHandlerTest, ReportsShowOneOkBox) {
  InitializeDialogMessagingHandler(Box());
  TMessageDlg::Error(nullptr, QStringLiteral("Bad"));
  TInfoDialogMessage::Execute(nullptr, QStringLiteral("Fine"));
  ASSERT_EQ(FCalls.size(), 2u);
  EXPECT_EQ(FCalls[0].Text, QStringLiteral("Bad"));
  EXPECT_EQ(FCalls[0].DlgType, mtError);
  EXPECT_EQ(FCalls[0].Buttons, TMsgDlgButtons{mbOK});
  EXPECT_EQ(FCalls[1].DlgType, mtInformation);
  EXPECT_EQ(FCalls[1].Buttons, TMsgDlgButtons{mbOK});
}

TEST_F(DialogHandlerTest, ConfirmDefaultButtonFollowsTheDefaultAnswer) {
  InitializeDialogMessagingHandler(Box());
  // Enter at once answers with the default button.
  EXPECT_FALSE(TConfirmDialogMessage::Execute(nullptr, QStringLiteral("q"), false));
  EXPECT_TRUE(TConfirmDialogMessage::Execute(nullptr, QStringLiteral("q"), true));
  ASSERT_EQ(FCalls.size(), 2u);
  // The asker's default answer becomes the preselected button: false gives No and true gives Yes,
  // so pressing Enter returns that default.
  EXPECT_EQ(FCalls[0].DefaultButton, mbNo);
  EXPECT_EQ(FCalls[1].DefaultButton, mbYes);
  EXPECT_EQ(FCalls[0].DlgType, mtConfirmation);
  EXPECT_EQ(FCalls[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  FResult = mrYes;
  EXPECT_TRUE(TConfirmDialogMessage::Execute(nullptr, QStringLiteral("q"), false));
  FResult = mrCancel;  // closed without a button: not Yes
  EXPECT_FALSE(TConfirmDialogMessage::Execute(nullptr, QStringLiteral("q"), true));
}

TEST_F(DialogHandlerTest, ConfirmCancelMapsEveryButton) {
  InitializeDialogMessagingHandler(Box());
  // Each result differs from the others, so a mapping that fell back to Yes would fail on the
  // second and third row.
  const struct {
    TModalResult Result;
    TYesNoCancel Answer;
  } cases[] = {{mrYes, TYesNoCancel::Yes}, {mrNo, TYesNoCancel::No}, {mrCancel, TYesNoCancel::Cancel}};
  for (const auto& c : cases) {
    FResult = c.Result;
    EXPECT_EQ(TMessageDlg::ConfirmCancel(nullptr, QStringLiteral("q")), c.Answer) << c.Result;
  }
  EXPECT_EQ(FCalls.back().Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
  EXPECT_EQ(FCalls.back().DefaultButton, mbYes);
  // Abort is not among the buttons of this question and has no TYesNoCancel value, so the handler
  // raises, and the exception reaches the asker.
  FResult = mrAbort;
  try {
    TMessageDlg::ConfirmCancel(nullptr, QStringLiteral("q"));
    FAIL() << "no exception";
  } catch (const EProgrammerNotFound& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("incomplete case statement"));
  }
}

TEST_F(DialogHandlerTest, WithoutHandlerDefaultsReturn) {
  InitializeDialogMessagingHandler(Box());
  FResult = mrNo;
  EXPECT_EQ(TMessageDlg::ConfirmCancel(nullptr, QStringLiteral("q")), TYesNoCancel::No);
  FinalizeDialogMessagingHandler();
  EXPECT_EQ(DialogMessagingHandler(), nullptr);
  // FResult is still mrNo, so Yes can only be the default of the request. The call count of 1
  // confirms that the box was not used again.
  EXPECT_EQ(TMessageDlg::ConfirmCancel(nullptr, QStringLiteral("q")), TYesNoCancel::Yes);
  EXPECT_EQ(FCalls.size(), 1u);
  // Finalizing must take back the subscription for each of these classes; one that remained would
  // still call the removed dialog functions.
  for (const std::type_info* cls : {&typeid(TErrorDialogMessage), &typeid(TInfoDialogMessage),
                                    &typeid(TConfirmDialogMessage), &typeid(TConfirmCancelDialogMessage),
                                    &typeid(TQuestionDialogMessage), &typeid(TOptionChoiceDialogMessage)})
    EXPECT_EQ(TKyxMessage<int>::Manager().ListenerCount(*cls), 0) << cls->name();
}

TEST(KyxMessaging, QuestionsWithoutListenerGiveTheirDefaults) {
  struct Case {
    const char* Name;
    TQuestion Question;
    TModalResult Result;
  };
  // Builds a question for the table. An empty Default means that the asker names no button, and an
  // empty Check means a question without a check box.
  auto q = [](TMsgDlgType Type, TMsgDlgButtons Buttons, std::optional<TMsgDlgBtn> Default, const char* Check,
              bool Checked) {
    TQuestion question;
    question.DlgType = Type;
    question.Buttons = Buttons;
    question.DefaultButton = Default;
    question.CheckCaption = QString::fromLatin1(Check);
    question.Checked = Checked;
    return question;
  };
  // A default named by the asker wins if its button is offered; Cancel among OK and Cancel gives
  // mrCancel. If it is not offered, as with Cancel among Yes and No, the usual choice applies: OK
  // or Yes. With neither of them, Abort, Retry and Ignore give mrAbort.
  const Case cases[] = {
      {"OK/Cancel confirmation", q(mtConfirmation, {mbOK, mbCancel}, {}, "", false), mrOk},
      {"warning OK/Cancel", q(mtWarning, {mbOK, mbCancel}, {}, "", false), mrOk},
      {"duplicate local variable", q(mtConfirmation, {mbYes, mbNo, mbCancel}, {}, "", false), mrYes},
      {"question with the box", q(mtConfirmation, {mbYes, mbNo}, {}, "Don't ask me again", false), mrYes},
      {"question with the box ticked", q(mtConfirmation, {mbYes, mbNo, mbCancel}, {}, "Don't ask me again", true),
       mrYes},
      {"information", q(mtInformation, {mbOK}, {}, "", false), mrOk},
      {"error", q(mtError, {mbOK}, {}, "", false), mrOk},
      {"don't show again", q(mtInformation, {mbOK}, {}, "Don't show again", false), mrOk},
      {"named default", q(mtConfirmation, {mbOK, mbCancel}, mbCancel, "", false), mrCancel},
      {"named default not offered", q(mtConfirmation, {mbYes, mbNo}, mbCancel, "", false), mrYes},
      {"first button", q(mtWarning, {mbAbort, mbRetry, mbIgnore}, {}, "", false), mrAbort},
  };
  for (const Case& c : cases) {
    const TQuestionAnswer answer = TQuestionDialogMessage::Execute(nullptr, QStringLiteral("q"), c.Question);
    EXPECT_EQ(answer.ModalResult, c.Result) << c.Name;
    EXPECT_EQ(answer.Checked, c.Question.Checked) << c.Name << ": the box comes back unchanged";
  }
}

TEST(KyxMessaging, OptionChoiceWithoutListenerTakesTheFirstEnabled) {
  // Option is the number a choice carries and not its position: with 5 disabled, the second entry
  // gives 7. If no choice is enabled, or there are none, Chosen is false and Option is 0.
  struct Case {
    TDialogChoices Choices;
    bool Chosen;
    int Option;
  };
  const Case cases[] = {{{{5, QStringLiteral("a"), false}, {7, QStringLiteral("b"), true}, {9, QStringLiteral("c"), true}},
                         true, 7},
                        {{{0, QStringLiteral("Create function from function pointer"), true},
                          {1, QStringLiteral("Insert function pointer type"), true}},
                         true, 0},
                        {{{3, QStringLiteral("a"), false}}, false, 0},
                        {{}, false, 0}};
  for (const Case& c : cases) {
    const TChoiceAnswer answer = TOptionChoiceDialogMessage::Execute(nullptr, c.Choices);
    EXPECT_EQ(answer.Chosen, c.Chosen);
    EXPECT_EQ(answer.Option, c.Option);
  }
}

TEST_F(DialogHandlerTest, QuestionsGoToTheRightFunction) {
  // What the check-box dialog was given. Cond is copied at the time of the call, so it keeps the
  // preset state even though the dialog changes it afterwards.
  struct TCondCall {
    QString Text;
    TMsgDlgType DlgType;
    TMsgDlgButtons Buttons;
    bool Cond;
    QString FormCaption;
    QString CheckMsg;
  };
  std::vector<TCondCall> condCalls;
  // No differs from the default Yes, so the answer shows that the dialog function was really
  // asked.
  TModalResult condResult = mrNo;
  InitializeDialogMessagingHandler(
      Box(),
      [&](const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, bool& Cond, const QString& FormCaption,
          const QString& CheckMsg) -> TModalResult {
        condCalls.push_back({Msg, Type, Buttons, Cond, FormCaption, CheckMsg});
        // Flipping the box makes its final state differ from the preset one, which shows that the
        // change travels back to the asker.
        Cond = !Cond;
        return condResult;
      },
      [](const TDialogChoices& Choices, int& Option) {
        // Takes the last choice, because the first enabled one would also come back without a menu
        // function.
        Option = Choices.back().Option;
        return true;
      });

  TQuestion withBox;
  withBox.Buttons = {mbYes, mbNo, mbCancel};
  withBox.CheckCaption = QStringLiteral("Don't ask me again");
  // The check caption is what sends this question to the second function and not to the plain box.
  TQuestionAnswer answer = TQuestionDialogMessage::Execute(nullptr, QStringLiteral("Rename?"), withBox);
  EXPECT_EQ(answer.ModalResult, mrNo);
  EXPECT_TRUE(answer.Checked) << "the box's final state";
  ASSERT_EQ(condCalls.size(), 1u);
  EXPECT_EQ(condCalls[0].Text, QStringLiteral("Rename?"));
  EXPECT_EQ(condCalls[0].DlgType, mtConfirmation);
  EXPECT_EQ(condCalls[0].Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
  EXPECT_FALSE(condCalls[0].Cond) << "preset from the question";
  EXPECT_EQ(condCalls[0].FormCaption, QString());
  EXPECT_EQ(condCalls[0].CheckMsg, QStringLiteral("Don't ask me again"));
  EXPECT_TRUE(FCalls.empty()) << "no plain box for a question with a check box";

  TQuestion plain;
  plain.DlgType = mtWarning;
  plain.Buttons = {mbOK, mbCancel};
  // There is no check caption, so the plain box is used. It cannot change Checked, which therefore
  // has to come back as true.
  plain.Checked = true;
  FResult = mrCancel;
  answer = TQuestionDialogMessage::Execute(nullptr, QStringLiteral("Continue anyway?"), plain);
  EXPECT_EQ(answer.ModalResult, mrCancel);
  EXPECT_TRUE(answer.Checked);
  ASSERT_EQ(FCalls.size(), 1u);
  EXPECT_EQ(FCalls[0].DlgType, mtWarning);
  EXPECT_EQ(FCalls[0].DefaultButton, mbOK) << "OK when the asker names none";
  // A named default replaces the usual OK, both as the preselected button and as the result of
  // Enter.
  plain.DefaultButton = mbCancel;
  FResult = mrNone;  // Enter
  EXPECT_EQ(TQuestionDialogMessage::Execute(nullptr, QStringLiteral("q"), plain).ModalResult, mrCancel);
  EXPECT_EQ(FCalls.back().DefaultButton, mbCancel);

  const TChoiceAnswer choice = TOptionChoiceDialogMessage::Execute(
      nullptr, {{0, QStringLiteral("a"), true}, {1, QStringLiteral("b"), true}});
  EXPECT_TRUE(choice.Chosen);
  EXPECT_EQ(choice.Option, 1);
}

TEST_F(DialogHandlerTest, MissingFunctionsKeepTheDefaults) {
  InitializeDialogMessagingHandler(Box());  // no check-box dialog, no menu
  TQuestion withBox;
  withBox.Buttons = {mbYes, mbNo};
  withBox.CheckCaption = QStringLiteral("Don't ask me again");
  withBox.Checked = true;
  const TQuestionAnswer answer = TQuestionDialogMessage::Execute(nullptr, QStringLiteral("q"), withBox);
  EXPECT_EQ(answer.ModalResult, mrYes);
  EXPECT_TRUE(answer.Checked);
  // The plain box does not stand in for the missing check-box dialog, since it could not show the
  // box. The question gets its defaults, as it would without a listener.
  EXPECT_TRUE(FCalls.empty());
  const TChoiceAnswer choice =
      TOptionChoiceDialogMessage::Execute(nullptr, {{4, QStringLiteral("a"), false}, {6, QStringLiteral("b"), true}});
  EXPECT_TRUE(choice.Chosen);
  // Without a menu function the first enabled choice is taken: 4 is disabled, so the result is 6.
  EXPECT_EQ(choice.Option, 6);
}

TEST_F(DialogHandlerTest, MenuChoicesGoToTheMenuFunctionAndWithoutOneNothingIsChosen) {
  TMenuChoiceItem sub;
  sub.Caption = QStringLiteral("blocks");
  // Two children, so the valid positions below this item are 0 and 1.
  sub.Children = {TMenuChoiceItem{QStringLiteral("begin end"), {}, true, {}}, TMenuChoiceItem{}};
  const TMenuChoiceItems items = {TMenuChoiceItem{QStringLiteral("try"), QStringLiteral("hint"), true, {}},
                                  TMenuChoiceItem{}, sub};
  // Without a listener nothing is chosen.
  EXPECT_EQ(TMenuChoiceMessage::Execute(nullptr, items, TPoint{4, 5}), std::nullopt);
  InitializeDialogMessagingHandler(Box());  // no menu function
  EXPECT_EQ(TMenuChoiceMessage::Execute(nullptr, items, TPoint{4, 5}), std::nullopt);
  TPoint shownAt;
  std::size_t shownCount = 0;
  // Setting up the handler again without finalizing it first replaces the functions, so the menu
  // function is now in use.
  InitializeDialogMessagingHandler(Box(), {}, {}, [&](const TMenuChoiceItems& Items, TPoint Position) {
    shownAt = Position;
    shownCount = Items.size();
    // A path lists positions from the outer menu inwards, counted from 0: the third item, then its
    // first child.
    return std::optional<TMenuChoicePath>(TMenuChoicePath{2, 0});
  });
  EXPECT_EQ(TMenuChoiceMessage::Execute(nullptr, items, TPoint{4, 5}), (TMenuChoicePath{2, 0}));
  EXPECT_EQ(shownAt, (TPoint{4, 5}));
  EXPECT_EQ(shownCount, 3u);
  // Paths lead to items, or nowhere.
  ASSERT_NE(MenuChoiceItemAt(items, {2, 0}), nullptr);
  EXPECT_EQ(MenuChoiceItemAt(items, {2, 0})->Caption, QStringLiteral("begin end"));
  // The outer position 2 exists, but 2 is one past the last of its two children, so the path leads
  // nowhere.
  EXPECT_EQ(MenuChoiceItemAt(items, {2, 2}), nullptr);
  EXPECT_EQ(MenuChoiceItemAt(items, {-1}), nullptr);
  EXPECT_EQ(MenuChoiceItemAt(items, {}), nullptr);
}

}  // namespace
}  // namespace kyx
