// The dialog "Find Identifier" of the custom identifier search: filtering and completion as
// the user types, the keys into the list, the identifier check, the direction, and the
// analysis subsystem's operation that runs it.
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/KyxAnalysisSubsystem.h"
#include "IDEExplorer/Search/CustomFindIdentFrm.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// The pick list for all tests below. The entries are chosen so that a prefix and a mere substring
// differ: "ge" starts GetValue but is only contained in PageIndex, and "value" is contained in two
// entries and starts none.
const QStringList History{"GetValue", "SetValue", "PageIndex"};

class CustomFindIdentTest : public ::testing::Test {
protected:
  // An exception raised while an event is handled ends up as text in Errors, so a test can compare
  // it after the click has returned. The window is activated before the edit gets the focus,
  // because Qt grants keyboard focus only inside the active window, and the hasFocus check depends
  // on it.
  void SetUp() override {
    FErrorsBefore = SetApplicationExceptionHandler([this](const std::exception& E) {
      // The application's own exceptions carry a QString message; others offer only what(), read
      // as local 8-bit text.
      const auto* e = dynamic_cast<const Exception*>(&E);
      Errors << (e ? e->Message() : QString::fromLocal8Bit(E.what()));
    });
    Form.Init();
    Form.SetHistory(History);
    Form.show();
    QApplication::setActiveWindow(&Form);
    Form.FindEdit()->setFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    Form.hide();
    // The handler installed in SetUp captures this fixture, so the previous one must be back
    // before the fixture is destroyed.
    SetApplicationExceptionHandler(FErrorsBefore);
    FinalizeFormStateStore();
  }
  QStringList Rows() const {
    QStringList result;
    for (int i = 0; i < Form.ListBox()->count(); ++i) result << Form.ListBox()->item(i)->text();
    return result;
  }
  QString Current() const {
    QListWidgetItem* item = Form.ListBox()->currentItem();
    // A Qt list can have a current item that is not selected. Such a row counts as no choice here,
    // and the result is then the empty string.
    return item && item->isSelected() ? item->text() : QString();
  }
  void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // An earlier key may have moved the focus into the list. Taking it back means that the edit
    // receives each key first and has to hand it on.
    Form.FindEdit()->setFocus();
    QTest::keyClick(Form.FindEdit(), Qt::Key(Key), Modifiers);
  }

  TKyxCustomFindIdentForm Form;
  QStringList Errors;

private:
  TExceptionEvent FErrorsBefore;
};

TEST_F(CustomFindIdentTest, AnEmptyEditShowsTheWholePickListInItsOrder) {
  EXPECT_EQ(Rows(), History);
  EXPECT_EQ(Current(), QString());
  EXPECT_TRUE(Form.IsForward());
  Form.SetFindText(QStringLiteral("  "));
  EXPECT_EQ(Rows(), History) << "blanks only";
}

TEST_F(CustomFindIdentTest, TypingFiltersAndCompletesWithTheRestSelected) {
  // The keys arrive one at a time, so the "e" replaces the completion that was selected after the
  // "g".
  QTest::keyClicks(Form.FindEdit(), QStringLiteral("ge"));
  // Filtering ignores case and accepts a match anywhere: PageIndex stays for its "ge", SetValue
  // drops out. Completion needs a prefix, so GetValue is the row taken.
  EXPECT_EQ(Rows(), QStringList({"GetValue", "PageIndex"}));
  EXPECT_EQ(Current(), QStringLiteral("GetValue"));
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("GetValue"));
  // Two of the eight characters were typed, so the remaining six are selected.
  EXPECT_EQ(Form.FindEdit()->selectedText(), QStringLiteral("tValue"));
  SaveScreenshot(&Form, QStringLiteral("TKyxCustomFindIdentForm"));
  // Typing on replaces the completion and completes again.
  QTest::keyClicks(Form.FindEdit(), QStringLiteral("tv"));
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("GetValue"));
  EXPECT_EQ(Form.FindEdit()->selectedText(), QStringLiteral("alue"));
  // Backspace deletes the completion and does not complete (the text keeps the entry's case).
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("GetV"));
  EXPECT_EQ(Form.FindEdit()->selectedText(), QString());
  EXPECT_EQ(Current(), QStringLiteral("GetValue"));
  // A text only contained in entries selects nothing and completes nothing.
  Form.FindEdit()->clear();
  QTest::keyClicks(Form.FindEdit(), QStringLiteral("value"));
  EXPECT_EQ(Rows(), QStringList({"GetValue", "SetValue"}));
  EXPECT_EQ(Current(), QString());
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("value"));
}

TEST_F(CustomFindIdentTest, TheListKeysSelectAndCopyRows) {
  // Nothing selected: Down takes the first row, Ctrl+End the last.
  Key(Qt::Key_Down);
  EXPECT_TRUE(Form.ListBox()->hasFocus());
  EXPECT_EQ(Current(), QStringLiteral("GetValue"));
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("GetValue"));
  // Key has put the focus back into the edit, yet the step goes on from the row already selected.
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), QStringLiteral("SetValue"));
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("SetValue"));
  Key(Qt::Key_Up);
  EXPECT_EQ(Current(), QStringLiteral("GetValue"));
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("GetValue"));
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Current(), QStringLiteral("PageIndex"));
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("PageIndex"));
  // The list stays as it was: a copied row filters nothing.
  EXPECT_EQ(Rows(), History);
  // A click on a row copies it.
  QListWidget* list = Form.ListBox();
  // Item rectangles are in viewport coordinates, so the click goes to the viewport. The edit holds
  // PageIndex at this point, so SetValue can only come from the click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(Form.FindEdit()->text(), QStringLiteral("SetValue"));
}

TEST_F(CustomFindIdentTest, OKNeedsAValidIdentifier) {
  struct TCase {
    const char* Text;
    bool Valid;
  };
  // Dots, blanks, a leading digit and the empty text are refused; underscores and letters outside
  // ASCII are accepted. The last text is why the cases are decoded as UTF-8.
  const TCase cases[] = {{"my.name", false}, {"1abc", false}, {"", false}, {"a b", false},
                         {"my_name1", true}, {"_x", true},    {"Größe", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Messages pile up over the cases, and the comparison below expects exactly one.
    Errors.clear();
    const QString text = QString::fromUtf8(c.Text);
    EXPECT_EQ(IsValidSearchIdent(text), c.Valid);
    // Only refused texts go through the button; the Execute test below covers an accepted one.
    if (c.Valid) continue;
    Form.SetFindText(text);
    Form.OkButton()->click();
    EXPECT_TRUE(Form.isVisible()) << "the dialog stays open";
    EXPECT_EQ(Errors, QStringList{QStringLiteral("Search text \"%1\" is not a valid identifier").arg(text)});
  }
}

TEST(CustomFindIdentExecuteTest, TheDirectionStartsForwardAndOKAnswersTheChoice) {
  // The start values differ from the expected answers. Passing forward as false also shows that
  // the dialog ignores the incoming direction and starts on Forward.
  QString ident = QStringLiteral("left over");
  bool forward = false;
  bool startedForward = false;
  bool ok = false;
  // The first function blocks in the modal dialog; the second works on that dialog while it is
  // open and has to close it.
  RunModal([&] { ok = TKyxCustomFindIdentForm::Execute(History, ident, forward); },
           [&](QWidget* Dialog) {
             auto* form = qobject_cast<TKyxCustomFindIdentForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->windowTitle(), QStringLiteral("Find Identifier"));
             startedForward = form->ForwardButton()->isChecked();
             form->SetFindText(QStringLiteral("PageIndex"));
             form->BackwardButton()->setChecked(true);
             form->OkButton()->click();
           });
  EXPECT_TRUE(startedForward);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ident, QStringLiteral("PageIndex"));
  EXPECT_FALSE(forward);
  // Cancel: False, the identifier cleared, the direction untouched.
  forward = true;
  RunModal([&] { ok = TKyxCustomFindIdentForm::Execute(History, ident, forward); },
           [&](QWidget* Dialog) { qobject_cast<TKyxCustomFindIdentForm*>(Dialog)->CancelButton()->click(); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(ident, QString());
  // These tests have no fixture, so they finalize the form state store themselves.
  FinalizeFormStateStore();
}

TEST(CustomFindIdentExecuteTest, TheAnalysisSubsystemRunsTheDialog) {
  KyxAnalysisSubsystemStartUp();
  QString className;
  QStringList offered;
  QString ident;
  bool forward = true;
  RunModal([&] { AddinSubsystems().Analysis()->FindIdentifierDialog(History, ident, forward); },
           [&](QWidget* Dialog) {
             // The findings are copied out while the dialog is open and compared after the call
             // has returned.
             className = QLatin1String(Dialog->metaObject()->className());
             auto* form = qobject_cast<TKyxCustomFindIdentForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             offered = form->History();
             form->reject();
           });
  KyxAnalysisSubsystemShutDown();
  EXPECT_EQ(className, QStringLiteral("kyx::TKyxCustomFindIdentForm"));
  EXPECT_EQ(offered, History);
  FinalizeFormStateStore();
}

}  // namespace
}  // namespace kyx::test
