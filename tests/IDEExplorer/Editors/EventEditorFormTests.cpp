// The event dialog: the dispatch name proposal, the dispatch controls following the check
// box, the delegate list, the refusals (a void type, a dispatch name equal to the event's, a
// clash with a method answered with Cancel), what OK clears, the documentation macros, the
// screenshot, and Add Event through the real dialog.
#include "IDEExplorer/Editors/Kyx.EventEditor.Form.h"

#include "Controls/ExtButtonedEdit.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/EventInfos.h"
#include "EntityDialogTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "IDEExplorer/Editors/Kyx.EventEditor.Frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace kyx::test {
namespace {

// Fixture for the event dialog. The linked unit has one class, TWidget, with a protected method
// Click and no events. The tests make their event by hand with NewEvent, and Click is there for
// the dispatch method of an OnClick event to clash with. Most tests run the dialog through Edit,
// while two work on the shared form without running it.
class EventEditorTest : public EntityDialogTest {
protected:
  void SetUp() override {
    EntityDialogTest::SetUp();
    LinkText({"unit Widgets;", "interface", "type", "  TWidget = class", "  protected", "    procedure Click;",
              "  end;", "implementation", "procedure TWidget.Click;", "begin", "end;", "end."},
             QStringLiteral("Widgets.pas"));
    Widget = ClassNamed(QStringLiteral("TWidget"));
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // Widget unchecked.
    ASSERT_NE(Widget, nullptr);
  }

  // Makes an event that belongs to TWidget but is not added to its source. Dispatch is left off
  // and just its visibility is preset. Both accessors are set to a field, which is why a later OK
  // yields FOnPaint for reading and for writing an event named OnPaint.
  std::unique_ptr<TEventInfoItem> NewEvent(const QString& Name, const QString& Type = QStringLiteral("TNotifyEvent")) {
    auto event = std::make_unique<TEventInfoItem>();
    event->SetName(Name);
    event->SetDataName(Type);
    event->SetParentRef(Widget);
    event->SetVisibility(scPublished);
    event->SetDispatchVisibility(scProtected);
    auto* links = dynamic_cast<TPropertyLinks*>(event->Links());
    if (links) {
      links->SetReadAccess(rwField);
      links->SetWriteAccess(rwField);
    }
    return event;
  }

  // Returns what Execute returned: true after an accepted dialog, false after Cancel. That the
  // dialog came up at all is a separate check on RunDialog. The editor is built inside the
  // command, so it lives just as long as the run, and Drive gets the form together with its frame.
  bool Edit(TEventInfoItem& Item, const std::function<void(TEventEditorForm*, TEventEditorFrame*)>& Drive,
            const QString& Screenshot = {}) {
    bool result = false;
    EXPECT_TRUE(RunDialog<TEventEditorForm>(
        [&] {
          TEventEditor editor(&Item);
          result = editor.Execute();
        },
        [&](TEventEditorForm* Form) { Drive(Form, Form->Frame()); }, Screenshot));
    return result;
  }

  // A plain pointer into the linked unit, looked up afresh for each test and not freed here.
  TClassItem* Widget = nullptr;
};

TEST_F(EventEditorTest, TheDispatchNameProposal) {
  struct TCase {
    const char* Event;
    const char* Proposed;
  };
  // A leading On is cut off in either case: OnClick gives Click and onChange gives Change. Click
  // has no such prefix and gets an underscore, since the dispatch method may not share the event's
  // name. On has nothing left after the cut, so the underscore stands alone.
  const TCase cases[] = {{"OnClick", "Click"}, {"Click", "_Click"}, {"onChange", "Change"}, {"On", "_"}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Event);
    auto event = NewEvent(QString::fromLatin1(tc.Event));
    // The shared form is used directly, without Execute. It outlives the event made in this round
    // of the loop, so the event is taken off it again before the round ends.
    TEventEditorForm* form = TEventEditor::Instance();
    form->SetEvent(event.get());
    form->Frame()->HasDispatchBox()->setChecked(true);
    EXPECT_EQ(form->Frame()->DispatchName(), QString::fromLatin1(tc.Proposed));
    form->SetEvent(nullptr);
  }
}

TEST_F(EventEditorTest, TheDispatchControlsFollowTheCheckBox) {
  auto event = NewEvent(QStringLiteral("OnResize"));
  EXPECT_FALSE(Edit(*event, [](TEventEditorForm* Form, TEventEditorFrame* Frame) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit TWidget Event"));
    EXPECT_EQ(Form->TabCaption(0), QStringLiteral("Event"));
    EXPECT_GE(Frame->DataNameCombo()->findText(QStringLiteral("TNotifyEvent")), 0);
    EXPECT_TRUE(Frame->MulticastBox()->isVisible());
    EXPECT_FALSE(Frame->HasDispatchBox()->isChecked());
    EXPECT_TRUE(Frame->HasDispatchBox()->isEnabled());
    // A lambda, so that each call reads the four controls afresh: the name edit, its button, the
    // visibility selector and the binding box. Comparing them as one list shows that they switch
    // together.
    const auto enabled = [Frame] {
      return QList<bool>{Frame->DispatchNameEdit()->isEnabled(), Frame->DispatchNameEdit()->RightButton().Enabled(),
                         Frame->DispatchVisibilitySelector()->isEnabled(), Frame->DispatchBindingBox()->isEnabled()};
    };
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false}));
    Frame->HasDispatchBox()->click();
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true}));
    EXPECT_EQ(Frame->DispatchName(), QStringLiteral("Resize"));
    // The button proposes again.
    Frame->DispatchNameEdit()->setText(QStringLiteral("Other"));
    // Calls the button's handler directly, with no sender. The name Other typed before is replaced
    // by the proposal for OnResize, so the button overwrites an edited name.
    Frame->DispatchNameEdit()->OnRightButtonClick(nullptr);
    EXPECT_EQ(Frame->DispatchName(), QStringLiteral("Resize"));
    Frame->HasDispatchBox()->click();
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false}));
    Form->CancelBtn()->click();
  }));
}

TEST_F(EventEditorTest, RefusalsKeepTheDialogOpen) {
  struct TCase {
    const char* Name;
    const char* Type;
    const char* Dispatch;  // nullptr: no dispatch method
    const char* Error;
  };
  // Each row breaks one rule. The two rows with OnResize and onresize show that the name
  // comparison ignores case, as Pascal identifiers do. The last row changes the event's name
  // instead, where the space makes it invalid.
  const TCase cases[] = {
      {"OnResize", "", nullptr, "Void events are not allowed"},
      {"OnResize", "TNotifyEvent", "OnResize", "Dispatch method cannot have the same name as the event"},
      {"OnResize", "TNotifyEvent", "onresize", "Dispatch method cannot have the same name as the event"},
      {"On Resize", "TNotifyEvent", nullptr, "\"On Resize\" is not a valid identifier"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Error);
    auto event = NewEvent(QStringLiteral("OnResize"));
    // The error list keeps growing over the rows, so the position before the dialog is noted and
    // just the errors after it are compared. This also proves that a refusal reports exactly one
    // error.
    const int before = int(Errors().size());
    EXPECT_FALSE(Edit(*event, [&](TEventEditorForm* Form, TEventEditorFrame* Frame) {
      Frame->NameEdit()->setText(QString::fromLatin1(tc.Name));
      Frame->DataNameCombo()->setEditText(QString::fromLatin1(tc.Type));
      // The click comes first because checking the box fills in the proposal, here Resize. The
      // row's dispatch name then replaces it.
      if (tc.Dispatch) {
        Frame->HasDispatchBox()->click();
        Frame->DispatchNameEdit()->setText(QString::fromLatin1(tc.Dispatch));
      }
      PressOk(Form);
      EXPECT_TRUE(Form->isVisible());
      EXPECT_EQ(Errors().mid(before), QStringList{QString::fromLatin1(tc.Error)});
      Form->CancelBtn()->click();
    }));
    // The event still has the values from NewEvent, so neither the refused OK nor the Cancel after
    // it wrote the dialog's type or dispatch method into it.
    EXPECT_EQ(event->DataName(), QStringLiteral("TNotifyEvent"));
    EXPECT_FALSE(event->HasDispatch());
  }
}

TEST_F(EventEditorTest, AClashWithAMethodAsksAndCancelKeepsTheDialogOpen) {
  auto event = NewEvent(QStringLiteral("OnClick"));
  // The two answers match the two lines of the same question. The first OK is met with Cancel and
  // the second with OK, so the test can tell a dialog that stayed open from one that was accepted.
  Answerer().Answer(QStringLiteral("A procedure named Click already exists."), mrCancel);
  Answerer().Answer(QStringLiteral("Mark (existing) methods as overload?"), mrOk);
  EXPECT_TRUE(Edit(*event, [this](TEventEditorForm* Form, TEventEditorFrame* Frame) {
    Frame->HasDispatchBox()->click();
    // The clash needs the proposal to be Click, the method that TWidget already has. With another
    // name the question would not be asked and the rest of the test would mean nothing.
    ASSERT_EQ(Frame->DispatchName(), QStringLiteral("Click"));
    PressOk(Form);
    EXPECT_TRUE(Form->isVisible()) << "Cancel keeps the dialog";
    // The question is not counted as an error, so cancelling it leaves the error list empty.
    EXPECT_TRUE(Errors().isEmpty());
    PressOk(Form);
  }));
  EXPECT_TRUE(event->HasDispatch());
  EXPECT_EQ(event->DispatchName(), QStringLiteral("Click"));
  EXPECT_TRUE(Answerer().Messages().contains(
      QStringLiteral("Question: A procedure named Click already exists.\r\nMark (existing) methods as overload?")))
      << Answerer().Messages().join(u'|').toStdString();
}

TEST_F(EventEditorTest, OkClearsWhatAnEventNeverHasAndWritesTheAccessors) {
  auto event = NewEvent(QStringLiteral("OnPaint"));
  // Fills in the directives and strings that a general property may carry, so that the checks
  // after OK see them removed and not merely absent from the start.
  event->SetDirective(prOverride, true);
  event->SetDirective(prArray, true);
  event->SetDirective(prIndex, true);
  event->SetDirective(prStored, true);
  event->SetArrayStr(QStringLiteral("Index: Integer"));
  event->SetIndexStr(QStringLiteral("3"));
  event->SetStorageStr(QStringLiteral("False"));
  event->SetDefaultSpec(dsDefault);
  event->SetDefaultStr(QStringLiteral("nil"));
  EXPECT_TRUE(Edit(*event, [](TEventEditorForm* Form, TEventEditorFrame* Frame) {
    Frame->HasDispatchBox()->click();
    Frame->DispatchNameEdit()->setText(QStringLiteral("DoPaint"));
    Frame->DispatchBindingBox()->setCurrentIndex(2);
    PressOk(Form);
  }));
  // Four of these were set before the dialog ran. prDefaultArray was not, so for it the check says
  // that OK does not switch it on.
  for (TPropertyDirective d : {prOverride, prArray, prDefaultArray, prIndex, prStored}) EXPECT_FALSE(event->Directive(d)) << int(d);
  EXPECT_EQ(event->ArrayStr(), QString());
  EXPECT_EQ(event->IndexStr(), QString());
  EXPECT_EQ(event->StorageStr(), QString());
  EXPECT_EQ(event->DefaultSpec(), dsUnspecified);
  EXPECT_EQ(event->DefaultStr(), QString());
  EXPECT_TRUE(event->HasDispatch());
  EXPECT_EQ(event->DispatchName(), QStringLiteral("DoPaint"));
  // Binding index 2, chosen in the dialog, is stored as bkDynamic.
  EXPECT_EQ(event->DispatchBinding(), bkDynamic);
  // The accessors were requested as fields, and the field name is the event's name with an F in
  // front: OnPaint becomes FOnPaint.
  EXPECT_EQ(event->ReadSpec(), QStringLiteral("FOnPaint"));
  EXPECT_EQ(event->WriteSpec(), QStringLiteral("FOnPaint"));
}

TEST_F(EventEditorTest, TheDocumentationMacros) {
  auto event = NewEvent(QStringLiteral("OnPaint"));
  TEventEditorForm* form = TEventEditor::Instance();
  form->SetEvent(event.get());
  struct TCase {
    const char* Macro;
    QString Value;
  };
  // The spelling of the macros varies on purpose in this table, as the lookup ignores case. The
  // parameters macro is known but empty for an event, which differs from an unknown macro such as
  // author, where the call returns false.
  const TCase cases[] = {{"classname", "TWidget"},     {"MemberName", "OnPaint"}, {"typename", "TNotifyEvent"},
                         {"parameters", ""},           {"visibility", "published"},
                         {"MODULENAME", event->ModuleFileName()}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Macro);
    // Starts as a question mark so that the empty result for parameters shows a real write and not
    // a string left untouched.
    QString value = QStringLiteral("?");
    EXPECT_TRUE(form->Frame()->ResolveDocMacro(QString::fromLatin1(tc.Macro), value));
    EXPECT_EQ(value, tc.Value);
  }
  QString value;
  EXPECT_FALSE(form->Frame()->ResolveDocMacro(QStringLiteral("author"), value));
  // Takes the event off the shared form before it is freed, and also sets up the last check: the
  // frame must refuse even a known macro when it has no item.
  form->SetEvent(nullptr);
  EXPECT_FALSE(form->Frame()->ResolveDocMacro(QStringLiteral("classname"), value)) << "nothing without an item";
}

TEST_F(EventEditorTest, Screenshot) {
  auto event = NewEvent(QStringLiteral("OnPaint"));
  EXPECT_TRUE(Edit(
      *event,
      [](TEventEditorForm* Form, TEventEditorFrame* Frame) {
        Frame->HasDispatchBox()->click();
        Frame->DispatchBindingBox()->setCurrentIndex(1);
        // Lets the pending events from the click and the index change be handled before the
        // picture is taken.
        QApplication::processEvents();
        SaveScreenshot(Form, QStringLiteral("TEventEditorForm-dispatch"));
        PressOk(Form);
      }));
  // The dispatch name was not typed, so this is the proposal for OnPaint, stored as it stood when
  // OK was pressed.
  EXPECT_EQ(event->DispatchName(), QStringLiteral("Paint"));
}

TEST_F(EventEditorTest, AddEventThroughTheRealDialog) {
  CacheFixtureUnits({QStringLiteral("properties/events.pas")});
  TGoldenCase golden;
  golden.Name = QStringLiteral("notify");
  golden.RealEditor = EditorClassOf<TEventEditor>();
  golden.RunCommand = [this](const std::function<void()>& Command) {
    EXPECT_TRUE(RunDialog<TEventEditorForm>(Command, [](TEventEditorForm* Form) {
      TEventEditorFrame* frame = Form->Frame();
      // AddEvent was called with an empty name, so the dialog opens with a proposed one. It
      // matches the delegate: TNotifyEvent without its T and Event is Notify, and On goes in
      // front.
      EXPECT_EQ(frame->EventName(), QStringLiteral("OnNotify"));
      frame->DataNameCombo()->setEditText(QStringLiteral("TNotifyEvent"));
      frame->HasDispatchBox()->click();
      frame->DispatchNameEdit()->setText(QStringLiteral("DoNotify"));
      PressOk(Form);
    }));
  };
  golden.Command = [this](TTextModuleLink& L) {
    auto* delegate = dynamic_cast<TDelegateItem*>(FindItem(QStringLiteral("TNotifyEvent")));
    // The delegate is looked up by name when the command runs. If it is missing, the ASSERT leaves
    // the command before AddEvent is called with a null delegate.
    ASSERT_NE(delegate, nullptr);
    Jarnex(L).AddEvent(ClassNamed(QStringLiteral("TWidget")), QString(), delegate);
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("properties/events.pas"), golden));
}

}  // namespace
}  // namespace kyx::test
