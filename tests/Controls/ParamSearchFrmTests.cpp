// The parameter name edit: the history's name, matching on the first parameter's name, entries
// that do not parse, rows of a shrunk history, no completion of typed text, and the chosen
// entry handed to OnSelectParameter.
#include "Controls/ParamSearchFrm.h"

#include "Controls/ComCtrlsEx.h"
#include "Engine/CodePreferences.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Platform/Rtl/Classes.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// Types into a parameter name edit and reads the rows of its drop-down form, which come from the
// Pascal parameter history. That history outlives a single edit, so the fixture fills it before
// each test and clears it afterwards. The form's matches hold places in the history, and they
// follow a change to it only once they are rebuilt. A chosen row reaches OnSelectParameter, and
// the fixture records it in Selected.
TEST(ParamsHistoryKey, IsTheLanguagesDisplayNameFollowedByParameters) {
  EXPECT_EQ(ParamsHistoryKey(lanPascal), QStringLiteral("Object PascalParameters"));
  EXPECT_EQ(ParamsHistoryKey(lanUndefined), QStringLiteral("Default languageParameters"));
}

// The history [const AName: string, Count: Integer], most recent first, and a shown dialog with
// the edit focused.
class ParamDropDownTest : public ::testing::Test {
protected:
  // The language mode and the language table are set up before the history and the edit that use
  // them.
  void SetUp() override {
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    History().Clear();
    History().Add(QStringLiteral("const AName: string"));
    History().Add(QStringLiteral("Count: Integer"));
    Dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(Dialog.get());
    Edit = new TParamDropDownEdit(Dialog.get());
    Edit->OnSelectParameter = [this](const QString& Text) { Selected << Text; };
    layout->addWidget(Edit);
    Dialog->resize(240, 60);
    Dialog->show();
    Dialog->activateWindow();
    // Keys are sent to the focused widget, so the test stops here if the window does not become
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    Edit->setFocus();
    QApplication::processEvents();
  }
  // Undoes SetUp from the outside in: the dialog takes the edit with it and pending events run
  // before the history is emptied and the languages are finalised.
  void TearDown() override {
    Dialog.reset();
    QApplication::processEvents();
    History().Clear();
    FinalizeSourceLanguages();
    FreePreferences();
  }
  static TStrings& History() { return ParamsHistory(lanPascal); }
  // The keys go to whichever widget has the focus, so one must have it, and only Latin-1
  // characters can be typed.
  void Type(const QString& Keys) {
    for (const QChar c : Keys) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QApplication::processEvents();
  }
  TParamDropDownForm* Form() const { return static_cast<TParamDropDownForm*>(Edit->SearchForm()); }
  // Reads the captions afresh from the list on each call. The form must exist, so drop the list
  // down first.
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < Form()->ListView()->Items().Count(); ++i) rows << Form()->ListView()->Items().Item(i)->Caption();
    return rows;
  }

  // Declared before Dialog, so it is destroyed after it.
  TJarnexImagesDM Images;
  std::unique_ptr<QDialog> Dialog;
  // Owned by Dialog and not valid once that is reset.
  TParamDropDownEdit* Edit = nullptr;
  QStringList Selected;
};

TEST_F(ParamDropDownTest, TheFirstParametersNameIsMatchedByItsBeginning) {
  struct TMatchCase {
    const char* Typed;
    QStringList Rows;
  };
  const TMatchCase cases[] = {
      {"a", {"const AName: string"}},  // Pascal names compare without letter case
      {"Co", {"Count: Integer"}},
      {"AN", {"const AName: string"}},
      {"Name", {}},                    // not the beginning of the name
      {"const", {}},                   // the modifier is not the name
  };
  for (const TMatchCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    Edit->clear();
    Type(QString::fromLatin1(c.Typed));
    // The form opens even when nothing matches, as for "Name", and then has no rows.
    ASSERT_TRUE(Edit->DroppedDown());
    EXPECT_EQ(Rows(), c.Rows);
    EXPECT_EQ(Edit->text(), QString::fromLatin1(c.Typed)) << "typed text is never completed";
    EXPECT_FALSE(Edit->hasSelectedText());
    Edit->CloseUp();
  }
}

TEST_F(ParamDropDownTest, AnEmptyTextListsEveryParsableEntryInHistoryOrder) {
  History().Insert(1, QStringLiteral("(not a parameter"));
  History().Insert(2, QString());
  Edit->DropDown(false);
  ASSERT_TRUE(Edit->DroppedDown());
  EXPECT_EQ(Rows(), (QStringList{"const AName: string", "Count: Integer"}));
  // The history is now AName, the unparsable text, the empty string, then Count, so row 1 maps to
  // place 3.
  EXPECT_EQ(Form()->MatchHistoryIndex(1), 3) << "the stored index is the entry's place in the history";
  SaveScreenshot(Form(), QStringLiteral("TParamDropDownForm-history"));
}

TEST_F(ParamDropDownTest, RowsOfAShrunkHistoryReadOutOfSyncUntilTheMatchesAreRebuilt) {
  Edit->DropDown(false);
  ASSERT_EQ(Rows().size(), 2);
  // The second match still points at place 1, but only place 0 is left, so its row shows a fixed
  // text instead of failing.
  History().Delete(1);
  EXPECT_EQ(Rows(), (QStringList{"const AName: string", "matches out of sync"}));
  Type("c");
  EXPECT_EQ(Rows(), QStringList{}) << "rebuilt: Count is gone and AName does not start with c";
}

TEST_F(ParamDropDownTest, LocateTextPrefersTheExactNameThenTheFirstBeginning) {
  History().Insert(0, QStringLiteral("Counter: Integer"));
  Edit->DropDown(false);
  ASSERT_EQ(Rows().size(), 3);
  struct TLocateCase {
    const char* Text;
    int Row;
  };
  // The rows are Counter, AName, Count. "count" equals the third name and so passes over Counter,
  // which also begins with it; "Coun" equals none and takes the first beginning, row 0.
  for (const TLocateCase& c : {TLocateCase{"count", 2}, TLocateCase{"Coun", 0}, TLocateCase{"an", 1}}) {
    // Cleared each time so that the row found for the previous text cannot pass for this one.
    Form()->ListView()->SetItemIndex(-1);
    Form()->LocateText(QString::fromLatin1(c.Text));
    EXPECT_EQ(Form()->ListView()->ItemIndex(), c.Row) << c.Text;
  }
  Form()->ListView()->SetItemIndex(1);
  Form()->LocateText(QString());
  EXPECT_EQ(Form()->ListView()->ItemIndex(), 1) << "an empty text selects nothing new";
}

TEST_F(ParamDropDownTest, ChoosingARowHandsTheWholeEntryOnAndLeavesTheText) {
  Type("C");
  ASSERT_EQ(Rows(), QStringList{"Count: Integer"});
  // Down moves the focus from the edit to the list, which is why Return goes to the focused widget
  // and not to Edit.
  QTest::keyClick(Edit, Qt::Key_Down);
  QApplication::processEvents();
  ASSERT_TRUE(Form()->ListHasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Selected, QStringList{"Count: Integer"});
  EXPECT_EQ(Edit->text(), QStringLiteral("C"));
  EXPECT_FALSE(Edit->DroppedDown());
}

TEST(ParamDropDownEdit, HasNoWizardButtonAndNeverResolvesText) {
  TParamDropDownEdit edit;
  EXPECT_FALSE(edit.WizardVisible());
  EXPECT_EQ(edit.Language(), lanPascal);
  // Starts non-empty to show that a failed lookup clears the result.
  QString full = QStringLiteral("x");
  EXPECT_FALSE(edit.LookupItem(QStringLiteral("Count"), full));
  EXPECT_TRUE(full.isEmpty());
  // Without a handler choosing does nothing.
  edit.SelectParameter(QStringLiteral("A: Integer"));
}

}  // namespace
}  // namespace kyx::test
