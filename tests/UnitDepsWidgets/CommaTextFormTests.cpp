// The list editor of ";"-separated lists: splitting and joining, the actions and their
// enabling, clicks, moves, the browse start folder and Execute through its modal window.
#include "UnitDepsWidgets/CommaTextFrm.h"

#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace kyx {
namespace {

// The caller owns the form. Setup runs after creation because it supplies the caption, the prompt
// and the text to split. The form is not shown here, so a test that needs it on screen has to show
// it.
std::unique_ptr<TKvCommaTextForm> MakeForm(const QString& Text, bool IsDirList = false) {
  std::unique_ptr<TKvCommaTextForm> form(TBaseForm::Create<TKvCommaTextForm>());
  form->Setup(QStringLiteral("Directories"), QStringLiteral("Ordered list of search paths"), Text, IsDirList);
  return form;
}

// Each case is checked in both directions, so Text has to be exactly what joining Lines gives.
struct TSplitCase {
  const char* Text;
  QStringList Lines;
};

TEST(CommaTextForm, SplitsAndJoinsAtSemicolons) {
  // An empty text means no lines at all, so a list holding one empty line needs a spelling of its
  // own, a pair of quotes. Beside other lines an empty one needs no quotes: "a;;b" splits into
  // "a", an empty line and "b". A space does not split, as the "Program Files" case shows.
  const TSplitCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a;b", {"a", "b"}},
      {"a;;b", {"a", "", "b"}},
      {"\"\"", {""}},
      {"C:\\Program Files\\x;d", {"C:\\Program Files\\x", "d"}},
  };
  for (const TSplitCase& c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    EXPECT_EQ(TKvCommaTextForm::SplitText(text), c.Lines) << c.Text;
    EXPECT_EQ(TKvCommaTextForm::JoinLines(c.Lines), text) << c.Text;
  }
  auto form = MakeForm(QStringLiteral("a;;b"));
  // The form has not been shown, and isVisible() is false for all children of an unshown window,
  // so isHidden() is asked instead.
  EXPECT_TRUE(form->BrowseButton()->isHidden());  // not a folder list
  EXPECT_EQ(form->List()->count(), 3);
  EXPECT_EQ(form->ResultText(), QStringLiteral("a;;b"));
}

TEST(CommaTextForm, EnablesTheActionsFromInputAndSelection) {
  auto form = MakeForm(QStringLiteral("One;Two;Three"), true);
  test::SaveScreenshot(form.get(), QStringLiteral("TKvCommaTextForm-search-path"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Directories"));
  EXPECT_EQ(form->PromptLabel()->text(), QStringLiteral("Ordered list of search paths"));
  EXPECT_TRUE(form->BrowseButton()->isVisible());
  EXPECT_EQ(form->BrowseButton()->height(), form->Edit()->height());
  EXPECT_TRUE(form->Edit()->text().isEmpty());
  // The fields stand in the order of the five flags in the expect calls below.
  struct TState {
    bool Add, Replace, Delete, Up, Down;
  };
  // The lambda reads the buttons at the time of the call, so it must follow the change it checks.
  // The trace names the state in a failure message.
  auto expect = [&](TState S, const char* Where) {
    SCOPED_TRACE(Where);
    EXPECT_EQ(form->AddButton()->isEnabled(), S.Add);
    EXPECT_EQ(form->ReplaceButton()->isEnabled(), S.Replace);
    EXPECT_EQ(form->DeleteButton()->isEnabled(), S.Delete);
    EXPECT_EQ(form->UpButton()->isEnabled(), S.Up);
    EXPECT_EQ(form->DownButton()->isEnabled(), S.Down);
  };
  expect({false, false, false, false, false}, "lines, none selected, no input");
  form->Edit()->setText(QStringLiteral("Four"));
  expect({true, false, false, false, false}, "new input, none selected");
  // Lines are compared without regard to case: "tWO" counts as the existing "Two", so Add stays
  // off.
  form->Edit()->setText(QStringLiteral("tWO"));
  expect({false, false, false, false, false}, "input equal to a line in another case");
  // A click on a line copies it into the input.
  QTest::mouseClick(form->List()->viewport(), Qt::LeftButton, {},
                    form->List()->visualItemRect(form->List()->item(0)).center());
  EXPECT_EQ(form->Edit()->text(), QStringLiteral("One"));
  // The input now equals the selected line, so neither Add nor Replace has anything to do. Up is
  // off because row 0 has no line above it.
  expect({false, false, true, false, true}, "first line selected");
  form->Edit()->setText(QStringLiteral("Zero"));
  expect({true, true, true, false, true}, "first line selected, new input");
  // Selecting by code does not copy the line into the input. It still holds "Zero", which is why
  // Add and Replace stay on; with "Three" copied in, both would be off.
  form->List()->setCurrentRow(2);
  expect({true, true, true, true, false}, "last line selected");
}

TEST(CommaTextForm, ActionsChangeTheLines) {
  auto form = MakeForm(QStringLiteral("One;Two;Three"));
  form->Edit()->setText(QStringLiteral("Four"));
  QTest::mouseClick(form->AddButton(), Qt::LeftButton);
  EXPECT_EQ(form->Lines(), (QStringList{"One", "Two", "Three", "Four"}));
  // The new line goes to the end and becomes the current one.
  EXPECT_EQ(form->List()->currentRow(), 3);
  // The direct call bypasses the button's enabling, so this checks the refusal inside AddLine
  // itself.
  form->AddLine();  // the same input again: refused
  EXPECT_EQ(form->List()->count(), 4);

  // The row is chosen before the text is typed, so selecting cannot disturb the input that Replace
  // is to use.
  form->List()->setCurrentRow(1);
  form->Edit()->setText(QStringLiteral("Deux"));
  QTest::mouseClick(form->ReplaceButton(), Qt::LeftButton);
  EXPECT_EQ(form->Lines(), (QStringList{"One", "Deux", "Three", "Four"}));

  // "Deux" is still current after the replacement, so Up moves it from row 1 to row 0.
  QTest::mouseClick(form->UpButton(), Qt::LeftButton);
  EXPECT_EQ(form->Lines(), (QStringList{"Deux", "One", "Three", "Four"}));
  EXPECT_EQ(form->List()->currentRow(), 0);
  // The selection travels with the line. That lets two clicks carry "Deux" from row 0 past "One"
  // and "Three" to row 2.
  QTest::mouseClick(form->DownButton(), Qt::LeftButton);
  QTest::mouseClick(form->DownButton(), Qt::LeftButton);
  EXPECT_EQ(form->Lines(), (QStringList{"One", "Three", "Deux", "Four"}));
  EXPECT_EQ(form->List()->currentRow(), 2);

  // Delete selects the line now at that place, or the new last one.
  QTest::mouseClick(form->DeleteButton(), Qt::LeftButton);
  // "Deux" left row 2 and "Four" slid up into it, so the current row keeps its number.
  EXPECT_EQ(form->Lines(), (QStringList{"One", "Three", "Four"}));
  EXPECT_EQ(form->List()->currentRow(), 2);
  QTest::mouseClick(form->DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(form->Lines(), (QStringList{"One", "Three"}));
  // "Four" was the last line, so no line takes its place and the selection steps back to row 1.
  EXPECT_EQ(form->List()->currentRow(), 1);
  // The second call finds a line to delete because the first one leaves the remaining line
  // selected.
  form->DeleteLine();
  form->DeleteLine();
  EXPECT_TRUE(form->Lines().isEmpty());
  EXPECT_FALSE(form->DeleteButton()->isEnabled());
  EXPECT_EQ(form->ResultText(), QString());
}

TEST(CommaTextForm, LinesMoveByDragWithinTheList) {
  auto form = MakeForm(QStringLiteral("a;b;c"));
  EXPECT_EQ(form->List()->dragDropMode(), QAbstractItemView::InternalMove);
  // What a drop of "a" onto "c" does to the list's model.
  ASSERT_TRUE(form->List()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
  EXPECT_EQ(form->Lines(), (QStringList{"b", "c", "a"}));
}

TEST(CommaTextForm, BrowseStartsInThePartsOrderOfFolders) {
  test::TempDir temp;
  const QString first = temp.Path() + QStringLiteral("/first");
  const QString second = temp.Path() + QStringLiteral("/second");
  QDir().mkpath(first);
  QDir().mkpath(second);
  // This is a reference to a value shared by the whole program, so the test sets it first and
  // clears it at the end.
  GlobalLastSelectedPath() = QStringLiteral("/global");
  auto form = MakeForm(first + QStringLiteral(";") + second + QStringLiteral(";/no/such/folder"), true);
  EXPECT_FALSE(form->BrowseButton()->isHidden());
  // The last existing folder, from the end.
  EXPECT_EQ(form->BrowseStartFolder(), second);
  // Typed text takes precedence over the lines, and it is used although the test never creates
  // such a folder.
  form->Edit()->setText(QStringLiteral("/typed"));
  EXPECT_EQ(form->BrowseStartFolder(), QStringLiteral("/typed"));
  form->Edit()->clear();
  // One choice updates two places, the input and the program-wide path, both with native
  // separators.
  form->FolderChosen(first);
  EXPECT_EQ(form->Edit()->text(), QDir::toNativeSeparators(first));
  EXPECT_EQ(GlobalLastSelectedPath(), QDir::toNativeSeparators(first));
  // The input has to be empty again, or its text would be returned before the remembered choice is
  // looked at.
  form->Edit()->clear();
  EXPECT_EQ(form->BrowseStartFolder(), QDir::toNativeSeparators(first));  // this editor's last choice

  // No line is a folder: the program's last choice.
  GlobalLastSelectedPath() = QStringLiteral("/global");
  // A new form has made no choice of its own, so with no usable line only the program-wide path is
  // left.
  auto other = MakeForm(QStringLiteral("/no/such/folder"), true);
  EXPECT_EQ(other->BrowseStartFolder(), QStringLiteral("/global"));
  GlobalLastSelectedPath().clear();
}

TEST(CommaTextForm, ExecuteReturnsTheEditedTextOnOkOnly) {
  QString text = QStringLiteral("a;b");
  bool result = true;
  // Execute blocks until its dialog closes, so the edits are made from the second function, which
  // receives the open dialog.
  EXPECT_TRUE(test::RunModal([&] { result = TKvCommaTextForm::Execute(QStringLiteral("Conditions"), QStringLiteral("Compiler conditionals"), text, false); },
                             [](QWidget* Dialog) {
                               auto* form = qobject_cast<TKvCommaTextForm*>(Dialog);
                               ASSERT_NE(form, nullptr);
                               EXPECT_EQ(form->windowTitle(), QStringLiteral("Conditions"));
                               form->Edit()->setText(QStringLiteral("c"));
                               form->AddLine();
                               form->accept();
                             }));
  EXPECT_TRUE(result);
  EXPECT_EQ(text, QStringLiteral("a;b;c"));
  // The text is both input and output: this run starts from the "a;b;c" that the first one left.
  EXPECT_TRUE(test::RunModal([&] { result = TKvCommaTextForm::Execute(QStringLiteral("Conditions"), QString(), text, false); },
                             [](QWidget* Dialog) {
                               auto* form = qobject_cast<TKvCommaTextForm*>(Dialog);
                               ASSERT_NE(form, nullptr);
                               form->DeleteLine();
                               // Row 0 is selected explicitly so that the next delete has a line
                               // to remove, and the Cancel has a real edit to discard.
                               form->List()->setCurrentRow(0);
                               form->DeleteLine();
                               form->reject();
                             }));
  EXPECT_FALSE(result);
  EXPECT_EQ(text, QStringLiteral("a;b;c"));
}

}  // namespace
}  // namespace kyx
