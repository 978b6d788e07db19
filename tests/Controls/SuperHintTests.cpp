// Two-part hints: splitting "@header|details", the shortcut in the header, the application
// filter that takes such tool tips from Qt, and the window class others derive from.
#include "Controls/KvSuperHints.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Forms.h"

#include "KvControlsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace kyx;
using namespace kyx::test;

namespace {

// A tool button that counts the tool-tip events that reach it.
class TCountingButton : public QToolButton {
public:
  using QToolButton::QToolButton;
  // Stays 0 when the application filter consumes the event, because such a filter runs before the
  // widget's own event().
  int ToolTipEvents = 0;

protected:
  // Counts and then passes the event on, so an event that gets this far still makes Qt show its
  // ordinary tip.
  bool event(QEvent* Event) override {
    if (Event->type() == QEvent::ToolTip) ++ToolTipEvents;
    return QToolButton::event(Event);
  }
};

// Sends the tool-tip event Qt sends when the mouse rests at Pos over Widget.
void SendToolTip(QWidget* Widget, QPoint Pos) {
  // The event carries the position twice, in widget and in screen coordinates. sendEvent delivers
  // it before returning, so the tests can check the outcome on the next line.
  QHelpEvent help(QEvent::ToolTip, Pos, Widget->mapToGlobal(Pos));
  QApplication::sendEvent(Widget, &help);
}

// Also answers false when there is no handler or it has made no window yet, so it can be called at
// any point of a test.
bool OurWindowShown() {
  return HintHandler() && HintHandler()->HintWindow() && HintHandler()->HintWindow()->isVisible();
}

// Installs the hint handler for each test and removes it afterwards. TearDown also turns shortcuts
// in hints back on, since the table test switches them off, and hides any tip that Qt still shows.
class SuperHints : public ::testing::Test {
protected:
  void SetUp() override { InitSuperHints(); }
  void TearDown() override {
    FinalizeSuperHints();
    Application().SetHintShortCuts(true);
    QToolTip::hideText();
  }
};

// A window that splits hints without showing anything.
struct TProbe : TKvSuperHintWindow {
  using TKvSuperHintWindow::GetHeaderAndDetails;
};

TEST_F(SuperHints, HeaderAndDetailsTable) {
  // One tool tip with its action's shortcut, and the two parts expected from it.
  struct Case {
    const char* Name;
    const char* Hint;   // the control's tool tip
    TShortCut Key;      // the shortcut of its action
    bool ShowShortCuts;
    const char* Header;
    const char* Details;
  };
  // In these literals "\\N" is a backslash and an N in the hint itself. The window turns it into
  // "\r\n", and "\\N\\L" together into a single break, so "one\\N\\Ltwo" becomes two lines without
  // an empty one between them.
  const Case cases[] = {
      {"header and details", "@Show all|Show all entities", 0, true, "Show all", "Show all entities"},
      {"no bar: details only", "@Only details", 0, true, "", "Only details"},
      {"first bar splits", "@A|B|C", 0, true, "A", "B|C"},
      {"empty header", "@|Details", 0, true, "", "Details"},
      {"escaped line break", "@Head|line one\\Nline two", 0, true, "Head", "line one\r\nline two"},
      {"escaped break without a bar", "@one\\N\\Ltwo", 0, true, "", "one\r\ntwo"},
      {"shortcut appended", "@Save|Save the file", scCtrl | 'S', true, "Save (Ctrl+S)", "Save the file"},
      {"shortcut off", "@Save|Save the file", scCtrl | 'S', false, "Save", "Save the file"},
      {"shift+ctrl", "@Find|Find it", scShift | scCtrl | 'F', true, "Find (Shift+Ctrl+F)", "Find it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // An application-wide setting that is read when the hint is split, so it has to be set before
    // GetHeaderAndDetails.
    Application().SetHintShortCuts(c.ShowShortCuts);
    TAction action;
    action.SetHint(QString::fromUtf8(c.Hint));
    action.SetShortCut(c.Key);
    QToolButton button;
    // The button takes its tool tip from the action, and the window finds the shortcut through
    // that same default action.
    button.setDefaultAction(&action);
    TProbe window;
    // mid(1) drops the leading "@", which marks a two-part hint and is not part of the text to
    // split. "@Save|Save the file" with Ctrl+S is passed as "Save|Save the file" and gives the
    // header "Save (Ctrl+S)".
    window.GetHeaderAndDetails(button.toolTip().mid(1), &button);
    EXPECT_EQ(window.Header(), QString::fromUtf8(c.Header));
    EXPECT_EQ(window.Details(), QString::fromUtf8(c.Details));
  }
}

TEST_F(SuperHints, AHintWithoutObjectKeepsTheTextAsGiven) {
  TProbe window;
  // A plain QObject has no tool tip to take a hint from, so the text is not split: "H|D" goes
  // whole into the details, bar included, and the header stays empty.
  QObject plain;
  window.GetHeaderAndDetails(QStringLiteral("H|D"), &plain);
  EXPECT_EQ(window.Header(), QString());
  EXPECT_EQ(window.Details(), QStringLiteral("H|D"));
  // A null object is allowed, and the empty text replaces the details left by the call before.
  window.GetHeaderAndDetails(QString(), nullptr);
  EXPECT_EQ(window.Details(), QString());
}

// A shown form with a tool button whose action "Save" has Hint and the shortcut Ctrl+S.
struct TSaveButtonForm {
  explicit TSaveButtonForm(const QString& Hint) {
    auto* layout = new QVBoxLayout(&Form);
    Button = new TCountingButton(&Form);
    auto* action = new TAction();
    // The form owns the action, so it lives as long as the button that shows it.
    action->setParent(&Form);
    action->SetCaption(QStringLiteral("Save"));
    action->SetHint(Hint);
    action->SetShortCut(scCtrl | 'S');
    Button->setDefaultAction(action);
    layout->addWidget(Button);
    Form.show();
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and can't be used
    // in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
  }
  QWidget Form;
  // Owned by Form. A test may delete it earlier, since a deleted child removes itself from its
  // parent.
  TCountingButton* Button;
};

TEST_F(SuperHints, ATwoPartHintShowsInOurWindowAndNeverReachesQToolTip) {
  TSaveButtonForm form(QStringLiteral("@Save module|Writes the module to its file"));
  TCountingButton* button = form.Button;
  // From here the filter does the work: it recognises the "@", shows the window for this button
  // and stops the event.
  SendToolTip(button, QPoint(4, 4));
  EXPECT_EQ(button->ToolTipEvents, 0) << "the filter stops the event";
  EXPECT_FALSE(QToolTip::isVisible());
  ASSERT_TRUE(OurWindowShown());
  TKvSuperHintWindow* window = HintHandler()->HintWindow();
  EXPECT_EQ(window->Header(), QStringLiteral("Save module (Ctrl+S)"));
  EXPECT_EQ(window->Details(), QStringLiteral("Writes the module to its file"));
  EXPECT_EQ(HintHandler()->HintControl(), button);
  // The window's time-out has to reach its timer as well, so the value is checked here and again
  // on the running timer.
  EXPECT_EQ(window->HideTimeout(), 60000);
  EXPECT_TRUE(window->HideTimer().isActive());
  EXPECT_EQ(window->HideTimer().interval(), 60000);
  EXPECT_GE(window->y(), button->mapToGlobal(QPoint(4, 4)).y()) << "below the pointer";
  SaveScreenshot(window, QStringLiteral("TKvSuperHintWindow-header"));

  // Leaving the control takes the hint away.
  QEvent leave(QEvent::Leave);
  // The real pointer is not over the button during the test, so the Leave event is sent by hand.
  QApplication::sendEvent(button, &leave);
  EXPECT_FALSE(OurWindowShown());
  // The window is hidden, not destroyed, so the pointer taken above is still valid; its timer must
  // be stopped along with it.
  EXPECT_FALSE(window->HideTimer().isActive());
}

TEST_F(SuperHints, TheHintGoesWithItsControl) {
  TSaveButtonForm form(QStringLiteral("@Save|Writes it"));
  SendToolTip(form.Button, QPoint(2, 2));
  ASSERT_TRUE(OurWindowShown());
  // Deleting the control sends no Leave event from this test, so the handler has to watch for the
  // control's end itself and forget the pointer.
  delete form.Button;
  EXPECT_FALSE(OurWindowShown());
  EXPECT_EQ(HintHandler()->HintControl(), nullptr);
  // A click on the control takes the hint away too.
  auto* other = new QToolButton(&form.Form);
  other->setToolTip(QStringLiteral("@Other|Hint"));
  // A child added to a form that is already visible stays hidden until it is shown itself.
  other->show();
  SendToolTip(other, QPoint(2, 2));
  ASSERT_TRUE(OurWindowShown());
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_FALSE(OurWindowShown());
  // So does a key, whichever control has the focus.
  auto* edit = new QLineEdit(&form.Form);
  edit->show();
  SendToolTip(other, QPoint(2, 2));
  ASSERT_TRUE(OurWindowShown());
  // The key goes to the edit and not to the control that has the hint, so the filter must watch
  // key presses throughout the application.
  QTest::keyClick(edit, Qt::Key_A);
  EXPECT_FALSE(OurWindowShown());
}

TEST_F(SuperHints, AButtonThatPublishesItsActionShowsItsShortCut) {
  TProbe window;
  TAction action;
  action.SetShortCut(scCtrl | scShift | 'P');
  // A push button has no default action as a tool button has. It publishes one through a dynamic
  // property named "Action", which the window looks up each time it splits a hint.
  QPushButton button;
  button.setToolTip(QStringLiteral("@Print|Prints the report"));
  window.GetHeaderAndDetails(button.toolTip().mid(1), &button);
  EXPECT_EQ(window.Header(), QStringLiteral("Print")) << "no action: no shortcut";
  // The explicit QAction* type matters: without it the variant would hold a TAction*, a different
  // type from the one stored for the plain action below.
  button.setProperty("Action", QVariant::fromValue<QAction*>(&action));
  window.GetHeaderAndDetails(button.toolTip().mid(1), &button);
  EXPECT_EQ(window.Header(), QStringLiteral("Print (Shift+Ctrl+P)"));
  QAction plain;
  plain.setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  // The header is built anew from the tool tip on each call, so the "(Shift+Ctrl+P)" of the
  // previous action does not linger. The plain action's Ctrl+Q is not shown, because it is not a
  // TAction.
  button.setProperty("Action", QVariant::fromValue<QAction*>(&plain));
  window.GetHeaderAndDetails(button.toolTip().mid(1), &button);
  EXPECT_EQ(window.Header(), QStringLiteral("Print")) << "only our actions carry a shortcut for the hint";
}

TEST_F(SuperHints, AnOrdinaryHintGoesToQToolTip) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* plain = new TCountingButton(&form);
  plain->setToolTip(QStringLiteral("Just a tip"));
  auto* twoPart = new TCountingButton(&form);
  twoPart->setToolTip(QStringLiteral("@Two|Parts"));
  layout->addWidget(plain);
  layout->addWidget(twoPart);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // Puts the two-part window on screen first, so that the ordinary tip has something to take away.
  SendToolTip(twoPart, QPoint(2, 2));
  ASSERT_TRUE(OurWindowShown());
  // Without a leading "@" the event passes the filter and reaches the button, whose base class
  // shows the tip.
  SendToolTip(plain, QPoint(2, 2));
  EXPECT_EQ(plain->ToolTipEvents, 1);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Just a tip"));
  EXPECT_FALSE(OurWindowShown()) << "an ordinary tip takes the two-part hint away";
}

TEST_F(SuperHints, DetailsOnlyWindow) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* button = new QToolButton(&form);
  button->setText(QStringLiteral("Filter"));
  // No bar in the text, so all of it becomes details and the header is empty; the "\\N" starts the
  // second line.
  button->setToolTip(QStringLiteral("@Show all entities or Ctrl+Click to invert filter\\Nsecond line of details"));
  layout->addWidget(button);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  SendToolTip(button, QPoint(2, 2));
  ASSERT_TRUE(OurWindowShown());
  TKvSuperHintWindow* window = HintHandler()->HintWindow();
  EXPECT_EQ(window->Header(), QString());
  EXPECT_EQ(window->Details(), QStringLiteral("Show all entities or Ctrl+Click to invert filter\r\nsecond line of details"));
  SaveScreenshot(window, QStringLiteral("TKvSuperHintWindow-details"));
}

TEST_F(SuperHints, TheWindowFitsItsText) {
  TProbe window;
  QToolButton button;
  button.setToolTip(QStringLiteral("@Header|Details"));
  // Measures without showing anything. The text is given without its "@", as the filter's callers
  // of the split do, and the control goes along so that its hint can be found.
  const QRect twoParts = window.CalcHintRect(1000, QStringLiteral("Header|Details"), &button);
  const QFontMetrics details(QToolTip::font());
  // The header is measured in bold and the details in the plain tip font. Both come from
  // QToolTip::font(), so the bounds hold for whatever font the desktop uses.
  QFont boldFont = QToolTip::font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  EXPECT_EQ(twoParts.topLeft(), QPoint(0, 0));
  EXPECT_GE(twoParts.width(), bold.horizontalAdvance(QStringLiteral("Header")) + 22);
  EXPECT_GE(twoParts.height(), details.height() + bold.height() + 8 + 18);
  button.setToolTip(QStringLiteral("@Details"));
  const QRect detailsOnly = window.CalcHintRect(1000, QStringLiteral("Details"), &button);
  EXPECT_LT(detailsOnly.height(), twoParts.height()) << "no header, no header line";
  // Long details wrap at the maximum width.
  button.setToolTip(QStringLiteral("@H|") + QStringLiteral("some words ").repeated(30));
  // The text is 330 characters long, far too wide for 300 pixels. The limit applies to the text
  // alone; the 22 pixels come on top, so the rectangle may reach 322. A height above three lines
  // of details shows that the text was wrapped and not cut off.
  const QRect wrapped = window.CalcHintRect(300, button.toolTip().mid(1), &button);
  EXPECT_LE(wrapped.width(), 300 + 22);
  EXPECT_GT(wrapped.height(), 3 * details.height());
}

TEST_F(SuperHints, MenuItemsShowTheirActionsHintAndShortCut) {
  QMenu menu;
  // QMenu ignores the tool tips of its actions unless this is set.
  menu.setToolTipsVisible(true);
  auto* action = new TAction();
  action->setParent(&menu);
  action->SetCaption(QStringLiteral("Open"));
  action->SetHint(QStringLiteral("@Open module|Opens a module of the project"));
  action->SetShortCut(scCtrl | 'O');
  menu.addAction(action);
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  // The menu itself receives the event, since actions are not widgets. The position decides which
  // item is meant, so it must lie inside that action's rectangle.
  SendToolTip(&menu, menu.actionGeometry(action).center());
  ASSERT_TRUE(OurWindowShown());
  EXPECT_EQ(HintHandler()->HintWindow()->Header(), QStringLiteral("Open module (Ctrl+O)"));
  EXPECT_EQ(HintHandler()->HintWindow()->Details(), QStringLiteral("Opens a module of the project"));
  menu.hide();
}

TEST_F(SuperHints, InitTwiceKeepsOneHandlerAndShutdownRemovesIt) {
  TSuperHintHandler* first = HintHandler();
  ASSERT_NE(first, nullptr);
  // A second call must keep the handler already installed; two filters would both act on the same
  // event.
  InitSuperHints();
  EXPECT_EQ(HintHandler(), first);
  // TearDown calls this again, so it must also cope with having no handler.
  FinalizeSuperHints();
  EXPECT_EQ(HintHandler(), nullptr);
  QToolButton button;
  button.setToolTip(QStringLiteral("@H|D"));
  SendToolTip(&button, QPoint(1, 1));  // nothing handles it: no crash, Qt's tip
  EXPECT_EQ(HintHandler(), nullptr);
}

// A window class of its own, as the identifier search derives one: it takes no hints of tool
// buttons and gives every control the same full hint.
class TSearchHintWindow : public TKvSuperHintWindow {
protected:
  // Replaces the lookup of the control's tool tip and shortcut. The object is ignored, and the
  // returned hint includes the "@" and the bar, so the base class can split it as it would a
  // control's own: "Found" and "3 matches". scNone keeps a shortcut out of the header.
  bool GetObjectHint(QObject*, QString& Hint, TShortCut& ShortCut) override {
    Hint = QStringLiteral("@Found|3 matches");
    ShortCut = scNone;
    return true;
  }
};

// Stands for the window class at run time: the handler asks it whether a control is to be served
// and has it create the window.
class TSearchHintWindowClass : public TKvSuperHintWindowClassRef {
  KYX_CLASS_REF(TSearchHintWindowClass, TKvSuperHintWindowClassRef)
public:
  std::unique_ptr<TKvSuperHintWindow> Create() const override { return std::make_unique<TSearchHintWindow>(); }
  // False for tool buttons leaves their event to Qt, even when the tip begins with "@".
  bool HandlesHintControl(QWidget* Control) const override { return !qobject_cast<QToolButton*>(Control); }
};

TEST_F(SuperHints, ADerivedWindowClassDecidesAndSplits) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* button = new TCountingButton(&form);
  button->setToolTip(QStringLiteral("@Button|Not for the search window"));
  auto* field = new QWidget(&form);
  field->setMinimumSize(40, 20);
  field->setToolTip(QStringLiteral("@Anything|else"));
  layout->addWidget(button);
  layout->addWidget(field);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // The window class is a global setting. The previous one is kept so that it can be put back at
  // the end of the test.
  const TKvSuperHintWindowClass previous = SetKvSuperHintWindowClass(ClassRefOf<TSearchHintWindowClass>());
  EXPECT_TRUE(KvSuperHintWindowClass()->InheritsFrom(ClassRefOf<TKvSuperHintWindowClassRef>()));
  SendToolTip(button, QPoint(2, 2));
  EXPECT_EQ(button->ToolTipEvents, 1) << "the class declined: Qt's tip";
  EXPECT_FALSE(OurWindowShown());
  SendToolTip(field, QPoint(2, 2));
  ASSERT_TRUE(OurWindowShown());
  // The window must really be of the derived type, and its header must be "Found" although the
  // field's own tip says "Anything": the override supplied the text.
  EXPECT_NE(dynamic_cast<TSearchHintWindow*>(HintHandler()->HintWindow()), nullptr);
  EXPECT_EQ(HintHandler()->HintWindow()->Header(), QStringLiteral("Found"));
  EXPECT_EQ(HintHandler()->HintWindow()->Details(), QStringLiteral("3 matches"));

  // The change takes effect with the next hint: the handler must not reuse the search window, and
  // the field's own tip is split again.
  SetKvSuperHintWindowClass(previous);
  SendToolTip(field, QPoint(2, 2));
  EXPECT_EQ(dynamic_cast<TSearchHintWindow*>(HintHandler()->HintWindow()), nullptr) << "back to the base window";
  EXPECT_EQ(HintHandler()->HintWindow()->Header(), QStringLiteral("Anything"));
}

TEST_F(SuperHints, UnderTheIDEStyle) {
  // Declared before the form, so it is destroyed after it and the style stays in force for as long
  // as the form exists.
  TIDEStyleScope ideStyle;
  TSaveButtonForm form(QStringLiteral("@Save module|Writes the module to its file\\Nand keeps a backup"));
  SendToolTip(form.Button, QPoint(4, 4));
  ASSERT_TRUE(OurWindowShown());
  // grab() paints the window into a picture of its own, so other windows on the screen can't
  // disturb the colour check.
  const QImage picture = HintHandler()->HintWindow()->grab().toImage();
  SaveScreenshot(HintHandler()->HintWindow(), QStringLiteral("TKvSuperHintWindow-header-IDE"));
  // The body is the style's hint gradient, not the desktop's pale tip colour.
  const QColor body = picture.pixelColor(picture.width() / 2, picture.height() - 3);
  // Lightness runs from 0 to 255. The sample is taken in the middle, three pixels from the bottom
  // edge, to hit the background and not the text.
  EXPECT_LT(body.lightness(), 100);
}

}  // namespace
