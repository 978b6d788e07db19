// The generic search bar: the shared options and their broadcast, the edit's state machine and
// keys, the drop-down window's matching, selection and placement, and the edit's pop-up menu.
#include "Controls/ComCtrlsEx.h"
#include "Controls/ControlsEx.h"
#include "Controls/Kyx.SearchBars.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Platform/Rtl/Classes.h"
#include "World/FormStates.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace kyx;
using namespace kyx::test;

namespace {

// A drop-down over a list of names: one row per matching name; with a heading, a first row
// "Heading" that is listed whenever another row is.
class TTestSearchForm : public TCustomSearchForm {
public:
  using TCustomSearchForm::TCustomSearchForm;

  // The candidates, handed over by CreateSearchForm. Their order is kept in Rows, so expected
  // lists in the tests follow it.
  QStringList Names;
  bool WithHeading = false;
  // What the list shows at the moment: list item i is Rows[i]. Tests compare this instead of
  // reading captions back from the control.
  QStringList Rows;
  // Row indexes in the order NavigateToItem was called, so last() is the latest preview and an
  // empty list means that nothing was visited.
  QList<int> Navigated;

  // value() gives an empty string for an index outside Rows, so an item asked for after the rows
  // have shrunk gets a blank caption instead of reading past the end.
  void ListViewData(TObject*, TListItem* Item) override { Item->SetCaption(Rows.value(Item->Index())); }
  // The heading counts as ignored when another row follows it and it does not match the text
  // itself. For "Delete" the rows are "Heading" and "Delete", and "Heading" does not contain the
  // text, so the result is true. An empty text matches "Heading" as well, so the result is then
  // false.
  bool IsFirstItemIgnored() override { return Rows.size() > 1 && !IsSearchMatch(Rows.first()); }
  void NavigateToItem(TListItem* Item) override { Navigated << Item->Index(); }
  // Rebuilds Rows from Names by asking IsSearchMatch about each name, which applies the current
  // text and both options.
  void UpdateSearchMatches() override {
    Rows.clear();
    for (const QString& name : Names)
      if (IsSearchMatch(name)) Rows << name;
    // Added after the filtering, so that a text without matches leaves zero rows instead of a lone
    // heading.
    if (WithHeading && !Rows.isEmpty()) Rows.prepend(QStringLiteral("Heading"));
    // The list holds no captions of its own and fetches them through ListViewData, so the count is
    // set last, when Rows is complete and heading included.
    ListView()->Items().SetCount(Rows.size());
  }
  // Rows belongs to this class and the base cannot empty it. Without the clear, IsFirstItemIgnored
  // and the tests would still see the rows of the ended search.
  void ClearMatches() override {
    TCustomSearchForm::ClearMatches();
    Rows.clear();
  }
};

// A bar whose drop-down is a TTestSearchForm over a fixed list of names, and whose "editor" is a
// plain line edit that it does not own.
class TTestSearchEdit : public TCustomSearchEdit {
public:
  TTestSearchEdit(QWidget* Parent, QLineEdit* AEditor, QStringList ANames, bool AHeading = false)
      : TCustomSearchEdit(Parent), Editor(AEditor), Names(std::move(ANames)), Heading(AHeading) {}
  // The form is destroyed while this object is still a TTestSearchEdit. Once the base destructor
  // runs, virtual calls no longer reach the overrides here, and Editor and Names are gone.
  ~TTestSearchEdit() override { DestroySearchForm(); }

  // Counts the request first, then moves the focus. The window is activated before the edit is
  // focused because the drop-down is a window of its own and may be the active one, and keys go to
  // the active window.
  void FocusEditorView() override {
    ++EditorFocused;
    Editor->window()->activateWindow();
    Editor->setFocus();
  }
  // The cast holds because CreateSearchForm below makes this type. GetSearchForm makes the form if
  // there is none yet, so a test that expects no form has to ask SearchFormIfExists instead.
  TTestSearchForm* Form() { return static_cast<TTestSearchForm*>(GetSearchForm()); }

  QLineEdit* Editor;
  QStringList Names;
  bool Heading;
  // Counts calls of FocusEditorView, not focus changes: focusing Editor directly leaves it alone.
  // It adds up over all searches of one bar.
  int EditorFocused = 0;

protected:
  TCustomSearchForm* CreateSearchForm() override {
    auto* form = TBaseForm::Create<TTestSearchForm>(this);
    // Names and WithHeading are set after Create has returned, so a list built during creation
    // would still be empty.
    form->Names = Names;
    form->WithHeading = Heading;
    return form;
  }
};

// Chosen for their overlaps when case is ignored and substrings count: "add" finds AddItem and
// DoAdd, "co" finds Count alone, "d" finds AddItem, DoAdd and Delete, and "e" finds AddItem, Clear
// and Delete.
const QStringList KNames = {"AddItem", "DoAdd", "Clear", "Count", "Delete"};

// A window with an "editor" and a search bar; the options started for each test.
class SearchBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    // No placement of an earlier test's windows.
    FinalizeFormStateStore();
    // Gives each test fresh options, substrings on and case sensitivity off, before a bar exists
    // that could read them.
    InitializeSearchBars();
    Window = std::make_unique<QWidget>();
    Window->resize(420, 80);
    auto* layout = new QVBoxLayout(Window.get());
    Editor = new QLineEdit(Window.get());
    Editor->setObjectName(QStringLiteral("Editor"));
    layout->addWidget(Editor);
    Window->show();
    Window->activateWindow();
    // The focus checks need an active window. A fatal failure in SetUp also keeps the test body
    // from running, so it does not go on to report misleading focus errors.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  void TearDown() override {
    // The window goes first: it owns the bars, and each bar destroys its drop-down in its
    // destructor. No bar or drop-down is left when the placement store and the options are
    // finalized.
    Window.reset();
    QApplication::processEvents();
    FinalizeFormStateStore();
    FinalizeSearchBars();
  }
  // Adds a bar below the editor. The window owns it, so the pointer holds until TearDown and tests
  // must not delete it.
  TTestSearchEdit* AddBar(const QStringList& Names, bool Heading = false) {
    auto* bar = new TTestSearchEdit(Window.get(), Editor, Names, Heading);
    Window->layout()->addWidget(bar);
    // A child added to a window that is already visible stays hidden until it is shown, and a
    // hidden widget cannot take the focus.
    bar->show();
    return bar;
  }
  // Focuses the bar as the user would; the window shows.
  static void Enter(TTestSearchEdit* Bar) {
    Bar->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  // Sends the key straight to Target, whichever widget has the focus, so tests name the edit or
  // the list view themselves. Pending events run before it returns, so state can be checked right
  // after.
  static void Key(QWidget* Target, Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::keyClick(Target, K, Mods);
    QApplication::processEvents();
  }

  // Declared before Window, so it exists before a bar is made and outlives them.
  TJarnexImagesDM Images;
  std::unique_ptr<QWidget> Window;
  QLineEdit* Editor = nullptr;
};

// --- matching -----------------------------------------------------------------------------

struct TMatchCase {
  // When false, the name has to begin with the text: "Add" then finds AddItem but not DoAdd.
  bool SubStrings;
  bool CaseSensitive;
  const char* Text;
  const char* Name;
  bool Expected;
};

TEST_F(SearchBarTest, MatchingFollowsTheTwoOptions) {
  const TMatchCase cases[] = {
      {false, false, "Add", "AddItem", true},  {false, false, "Add", "DoAdd", false},
      {true, false, "Add", "AddItem", true},   {true, false, "Add", "DoAdd", true},
      {true, false, "add", "AddItem", true},   {true, true, "add", "AddItem", false},
      {true, true, "Add", "AddItem", true},    {false, true, "Add", "DoAdd", false},
      {true, false, "xyz", "AddItem", false},  {false, false, "", "AddItem", true},
      {true, false, "ITEM", "AddItem", true},  {true, true, "ITEM", "AddItem", false},
  };
  TTestSearchEdit* bar = AddBar(KNames);
  TTestSearchForm* form = bar->Form();
  for (const TMatchCase& c : cases) {
    // The options are shared and keep their values from one case to the next, so both are set in
    // every pass. The order of the cases therefore does not matter.
    SearchBarOptions()->SetSubStrings(c.SubStrings);
    SearchBarOptions()->SetCaseSensitive(c.CaseSensitive);
    form->SetSearchText(QString::fromLatin1(c.Text));
    EXPECT_EQ(form->IsSearchMatch(QString::fromLatin1(c.Name)), c.Expected)
        << c.Text << " in " << c.Name << " substrings " << c.SubStrings << " case " << c.CaseSensitive;
  }
}

TEST_F(SearchBarTest, TypingFiltersTheOpenListAndTheKeyboardStaysInTheEdit) {
  TTestSearchEdit* bar = AddBar(KNames);
  Enter(bar);
  ASSERT_EQ(bar->State(), mssActive);
  TTestSearchForm* form = bar->Form();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(bar->hasFocus()) << "the drop-down never takes the focus from the edit";
  EXPECT_TRUE(form->windowFlags() & Qt::Tool);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_NE(form->windowType(), Qt::Popup) << "a pop-up would grab the keyboard";
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kyx :: Search Member"));
  EXPECT_EQ(form->Rows, KNames) << "an empty text lists everything";
  // Typed in lower case on purpose: the compared text is folded to "ADD", while SearchText keeps
  // what was typed.
  QTest::keyClicks(bar, QStringLiteral("add"));
  QApplication::processEvents();
  EXPECT_EQ(form->SearchText(), QStringLiteral("add"));
  EXPECT_EQ(form->MatchText(), QStringLiteral("ADD"));
  EXPECT_EQ(form->Rows, QStringList({"AddItem", "DoAdd"}));
  EXPECT_TRUE(bar->hasFocus());
  // The text is now "addx", which is in none of the names.
  QTest::keyClicks(bar, QStringLiteral("x"));
  QApplication::processEvents();
  EXPECT_EQ(form->RowCount(), 0);
  EXPECT_EQ(form->ListView()->EmptyListText(), QStringLiteral("Enter search text - no search matches available"));
}

TEST_F(SearchBarTest, AnOptionSwitchedInOneBarsMenuRefiltersTheListsOfEveryBar) {
  TTestSearchEdit* first = AddBar(KNames);
  TTestSearchEdit* second = AddBar({"AddRef", "Release", "QueryAdd"});
  Enter(first);
  // The second bar's window is open too (as a second editor window's bar would be).
  second->EnterSearchMode();
  // No events are processed between setText and the checks below, so the filtering has to happen
  // within the call.
  first->setText(QStringLiteral("Add"));
  second->setText(QStringLiteral("Add"));
  ASSERT_EQ(first->Form()->Rows, QStringList({"AddItem", "DoAdd"}));
  ASSERT_EQ(second->Form()->Rows, QStringList({"AddRef", "QueryAdd"}));
  auto* menu = new TSearchEditPopupMenu(first);
  ASSERT_TRUE(menu->DoPopup());
  EXPECT_TRUE(menu->SubStringItem()->isChecked());
  // Switches substrings off for both bars, although the menu belongs to the first. DoAdd and
  // QueryAdd drop out because they contain "Add" but do not begin with it.
  menu->SubStringItem()->trigger();
  EXPECT_FALSE(SearchBarOptions()->SubStrings());
  EXPECT_EQ(first->Form()->Rows, QStringList({"AddItem"}));
  EXPECT_EQ(second->Form()->Rows, QStringList({"AddRef"}));
  // Case sensitivity: the compared text is no longer folded.
  second->setText(QStringLiteral("add"));
  ASSERT_EQ(second->Form()->Rows, QStringList({"AddRef"}));
  menu->CaseSensitiveItem()->trigger();
  EXPECT_TRUE(SearchBarOptions()->CaseSensitive());
  EXPECT_EQ(second->Form()->MatchText(), QStringLiteral("add"));
  EXPECT_TRUE(second->Form()->Rows.isEmpty());
  // Opened a second time to check that the marks show the options as they stand now, substrings
  // off and case sensitivity on.
  ASSERT_TRUE(menu->DoPopup());
  EXPECT_FALSE(menu->SubStringItem()->isChecked());
  EXPECT_TRUE(menu->CaseSensitiveItem()->isChecked());
}

// --- the keys -----------------------------------------------------------------------------

TEST_F(SearchBarTest, EnterWithOneRowGoesThereAndFocusesTheEditor) {
  TTestSearchEdit* bar = AddBar(KNames);
  Enter(bar);
  QTest::keyClicks(bar, QStringLiteral("clear"));
  ASSERT_EQ(bar->Form()->Rows, QStringList({"Clear"}));
  Key(bar, Qt::Key_Return);
  // value(0, -1) gives -1 when no row was visited, so the check fails cleanly instead of reading
  // an empty list.
  EXPECT_EQ(bar->Form()->Navigated.value(0, -1), 0);
  EXPECT_EQ(bar->State(), mssInactive);
  EXPECT_FALSE(bar->Form()->isVisible());
  EXPECT_TRUE(bar->text().isEmpty()) << "ending the search clears the bar";
  EXPECT_GE(bar->EditorFocused, 1);
  EXPECT_TRUE(Editor->hasFocus());
  EXPECT_EQ(bar->Lookup().Count(), 1) << "the text went into the history";
  // The history keeps the text as typed, neither folded nor replaced by the name "Clear" of the
  // chosen row.
  EXPECT_EQ(bar->Lookup().Get(0), QStringLiteral("clear"));
}

TEST_F(SearchBarTest, EnterWithAHeadingAndOneRowJumpsToTheSecondRow) {
  TTestSearchEdit* bar = AddBar(KNames, true);
  Enter(bar);
  bar->setText(QStringLiteral("Delete"));
  ASSERT_EQ(bar->Form()->Rows, QStringList({"Heading", "Delete"}));
  ASSERT_TRUE(bar->Form()->IsFirstItemIgnored());
  // Two rows are listed, but the first is ignored, so Enter treats this as a single match and goes
  // to row 1 instead of moving into the list.
  Key(bar, Qt::Key_Return);
  // A fatal check, because last() must not be called on an empty list.
  ASSERT_FALSE(bar->Form()->Navigated.isEmpty());
  EXPECT_EQ(bar->Form()->Navigated.last(), 1);
  EXPECT_EQ(bar->State(), mssInactive);
  EXPECT_TRUE(Editor->hasFocus());
}

TEST_F(SearchBarTest, EnterWithSeveralRowsMovesIntoTheListAndSelectingPreviews) {
  TTestSearchEdit* bar = AddBar(KNames);
  Enter(bar);
  // Narrows to one row first and then widens to three, which shows that a new text filters the
  // full list of names and not the rows left by the previous text.
  bar->setText(QStringLiteral("co"));
  ASSERT_EQ(bar->Form()->Rows, QStringList({"Count"}));
  bar->setText(QStringLiteral("d"));
  ASSERT_EQ(bar->Form()->Rows, QStringList({"AddItem", "DoAdd", "Delete"}));
  // With three rows Enter cannot know which one is meant, so the search stays active and the list
  // takes the focus with its first row selected.
  Key(bar, Qt::Key_Return);
  TTestSearchForm* form = bar->Form();
  EXPECT_EQ(bar->State(), mssActive);
  EXPECT_TRUE(form->ListHasFocus());
  EXPECT_EQ(form->ListView()->ItemIndex(), 0);
  EXPECT_EQ(form->Navigated, QList<int>({0})) << "a selected row is previewed at once";
  Key(form->ListView()->View(), Qt::Key_Down);
  EXPECT_EQ(form->ListView()->ItemIndex(), 1);
  EXPECT_EQ(form->Navigated.last(), 1);
  // Tab gives the keyboard back to the edit; the search goes on.
  Key(form->ListView()->View(), Qt::Key_Tab);
  EXPECT_TRUE(bar->hasFocus());
  EXPECT_EQ(bar->State(), mssActive);
  EXPECT_TRUE(form->isVisible());
  // Enter in the list ends the search with the editor focused.
  Key(bar, Qt::Key_Down);
  ASSERT_TRUE(form->ListHasFocus());
  Key(form->ListView()->View(), Qt::Key_Return);
  EXPECT_EQ(bar->State(), mssInactive);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(Editor->hasFocus());
}

TEST_F(SearchBarTest, KeysInTheListEndTheSearchWithTheEditorFocused) {
  // Key_Return is the main Enter key and Key_Enter the one on the keypad. Qt reports them as
  // different keys, so both are tried.
  const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space};
  TTestSearchEdit* bar = AddBar(KNames);
  for (const Qt::Key key : keys) {
    // The same bar and form serve all four passes, so this also checks that a search can be
    // started again after it has ended.
    Enter(bar);
    bar->setText(QStringLiteral("d"));
    Key(bar, Qt::Key_Down);
    TTestSearchForm* form = bar->Form();
    ASSERT_TRUE(form->ListHasFocus()) << key;
    // The counter runs on over the passes, so its growth is compared. Exactly one more matters:
    // hiding the form ends a search too, and that must not ask for the editor a second time.
    const int focused = bar->EditorFocused;
    Key(form->ListView()->View(), key);
    EXPECT_EQ(bar->State(), mssInactive) << key;
    EXPECT_FALSE(form->isVisible()) << key;
    EXPECT_EQ(bar->EditorFocused, focused + 1) << key;
    EXPECT_TRUE(Editor->hasFocus()) << key;
  }
}

TEST_F(SearchBarTest, HidingTheWindowEndsTheSearchAndClearsTheMatches) {
  TTestSearchEdit* bar = AddBar(KNames);
  Enter(bar);
  bar->setText(QStringLiteral("co"));
  TTestSearchForm* form = bar->Form();
  ASSERT_EQ(form->RowCount(), 1);
  // Hides the form directly, without going through the bar, so the form has to tell the bar that
  // the search is over.
  form->hide();
  EXPECT_EQ(bar->State(), mssInactive);
  EXPECT_EQ(bar->EditorFocused, 1);
  EXPECT_EQ(form->RowCount(), 0);
  // The form cannot go back to an empty text here, since an empty text matches all names and the
  // cleared list would fill up again.
  EXPECT_EQ(form->SearchText(), QString::fromUtf16(u"\x01\x02\x03")) << "a text no name contains";
  EXPECT_TRUE(bar->text().isEmpty());
  // Showing it again lists everything for the empty text.
  Enter(bar);
  EXPECT_EQ(form->Rows, KNames);
}

TEST_F(SearchBarTest, EscapeClearsTheTextFirstAndLeavesOnTheSecond) {
  TTestSearchEdit* bar = AddBar(KNames);
  Enter(bar);
  QTest::keyClicks(bar, QStringLiteral("cou"));
  ASSERT_EQ(bar->Form()->Rows, QStringList({"Count"}));
  // With text in the edit, Escape spends itself on clearing it. The search stays active and the
  // editor is not asked to take the focus.
  Key(bar, Qt::Key_Escape);
  EXPECT_TRUE(bar->text().isEmpty());
  EXPECT_EQ(bar->State(), mssActive);
  EXPECT_TRUE(bar->Form()->isVisible());
  EXPECT_EQ(bar->Form()->Rows, KNames) << "the list follows the cleared text";
  EXPECT_EQ(bar->EditorFocused, 0);
  Key(bar, Qt::Key_Escape);
  EXPECT_EQ(bar->State(), mssInactive);
  EXPECT_FALSE(bar->Form()->isVisible());
  EXPECT_EQ(bar->EditorFocused, 1);
  EXPECT_TRUE(Editor->hasFocus());
}

TEST_F(SearchBarTest, CtrlEndSelectsTheLastRow) {
  TTestSearchEdit* bar = AddBar(KNames);
  Enter(bar);
  bar->setText(QStringLiteral("e"));
  ASSERT_EQ(bar->Form()->Rows, QStringList({"AddItem", "Clear", "Delete"}));
  // Three rows match, so the last one has index 2.
  Key(bar, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->Form()->ListView()->ItemIndex(), 2);
  EXPECT_TRUE(bar->Form()->ListHasFocus());
  EXPECT_EQ(bar->Lookup().Get(0), QStringLiteral("e")) << "Ctrl+End pushes the history first";
}

TEST_F(SearchBarTest, LeavingTheBarForAnotherControlEndsTheSearch) {
  TTestSearchEdit* bar = AddBar(KNames);
  Enter(bar);
  bar->setText(QStringLiteral("Clear"));
  // Focuses the editor itself, not through FocusEditorView. The bar must end its search without
  // asking for the focus, or it would pull it away from the control the user chose.
  Editor->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(bar->State(), mssInactive);
  EXPECT_FALSE(bar->Form()->isVisible());
  EXPECT_TRUE(bar->text().isEmpty());
  EXPECT_EQ(bar->EditorFocused, 0) << "the focus went elsewhere already";
  // The cancel-mode message ends an open search the same way.
  Enter(bar);
  ASSERT_EQ(bar->State(), mssActive);
  bar->CancelMode();
  EXPECT_EQ(bar->State(), mssInactive);
}

TEST_F(SearchBarTest, EndSearchModeOutsideTheActiveStateDoesNothing) {
  TTestSearchEdit* bar = AddBar(KNames);
  ASSERT_EQ(bar->State(), mssInactive);
  bar->setText(QStringLiteral("kept"));
  // Ending a search clears the text, stores it in the history and may focus the editor. None of
  // that may happen when no search is active, so the checks below look for each effect.
  bar->EndSearchMode(true);
  EXPECT_EQ(bar->text(), QStringLiteral("kept"));
  EXPECT_EQ(bar->EditorFocused, 0);
  EXPECT_EQ(bar->Lookup().Count(), 0);
  EXPECT_EQ(bar->SearchFormIfExists(), nullptr) << "nothing was made either";
}

TEST_F(SearchBarTest, TheHistoryKeepsThirtyEntriesNewestFirst) {
  TTestSearchEdit* bar = AddBar(KNames);
  bar->PushSearchHistory();
  EXPECT_EQ(bar->Lookup().Count(), 0) << "an empty text is not kept";
  // Pushes entry0 to entry34, 35 texts for 30 places, so entry0 to entry4 fall out and entry5 is
  // the oldest left.
  for (int i = 0; i < 35; ++i) {
    bar->setText(QStringLiteral("entry%1").arg(i));
    bar->PushSearchHistory();
  }
  bar->setText(QStringLiteral("entry20"));
  // entry20 is already stored, so it moves instead of being added. The order becomes entry20,
  // entry34, entry33 and so on, still thirty long and still ending with entry5.
  bar->PushSearchHistory();
  ASSERT_EQ(bar->Lookup().Count(), SearchHistoryMax);
  EXPECT_EQ(bar->Lookup().Get(0), QStringLiteral("entry20")) << "a repeated entry moves to the top";
  EXPECT_EQ(bar->Lookup().Get(1), QStringLiteral("entry34"));
  EXPECT_EQ(bar->Lookup().Get(SearchHistoryMax - 1), QStringLiteral("entry5"));
}

// --- the options and their broadcast ------------------------------------------------------

TEST_F(SearchBarTest, OptionsBroadcastOnlyRealChangesToLivingObservers) {
  ASSERT_NE(SearchBarOptionsMulticaster(), nullptr);
  // Counts are compared with this starting value, so the test does not depend on other observers
  // being registered or not.
  const int before = SearchBarOptionsMulticaster()->Count();
  int heardA = 0;
  int heardB = 0;
  auto* a = new TSearchBarOptionsObserver;
  auto* b = new TSearchBarOptionsObserver;
  // This observer is made first and hears the change first, so it frees the second one while the
  // broadcast is still under way.
  a->OnChange = [&](TObject*) {
    ++heardA;
    delete b;  // an observer that frees another one during the broadcast
    // The handler runs again at the next change. With the pointer cleared, the second delete does
    // nothing instead of freeing the object twice.
    b = nullptr;
  };
  b->OnChange = [&](TObject*) { ++heardB; };
  EXPECT_EQ(SearchBarOptionsMulticaster()->Count(), before + 2);
  SearchBarOptions()->SetSubStrings(true);
  EXPECT_EQ(heardA, 0) << "the same value says nothing";
  SearchBarOptions()->SetSubStrings(false);
  EXPECT_EQ(heardA, 1);
  EXPECT_EQ(heardB, 0) << "freed before its turn: skipped";
  EXPECT_EQ(SearchBarOptionsMulticaster()->Count(), before + 1);
  SearchBarOptions()->SetCaseSensitive(true);
  EXPECT_EQ(heardA, 2);
  delete a;
  EXPECT_EQ(SearchBarOptionsMulticaster()->Count(), before);
  // An observer that outlives the options and their multicaster hears nothing and goes quietly.
  auto late = std::make_unique<TSearchBarOptionsObserver>();
  // Frees the multicaster while the observer is still registered, so the observer's destructor
  // must not try to reach it.
  FinalizeSearchBars();
  EXPECT_EQ(SearchBarOptions(), nullptr);
  late.reset();
  // Started again for the checks below and for TearDown, which finalizes the search bars once
  // more.
  InitializeSearchBars();
  EXPECT_FALSE(SearchBarOptions()->CaseSensitive()) << "a new start begins with the defaults";
  EXPECT_TRUE(SearchBarOptions()->SubStrings());
}

// --- placement ----------------------------------------------------------------------------

TEST(SearchBarPlacement, TheWindowGoesUnderTheEditInsideTheWorkArea) {
  // The window is 401 by 601, so its left edge can be at most 1600 - 401 = 1199 and its top at
  // most 1000 - 601 = 399. The moved cases below end at these values.
  const QRect work(0, 0, 1600, 1000);
  struct TCase {
    QPoint EditBottomLeft;
    QPoint Expected;
  } cases[] = {
      {{100, 50}, {100, 50}},       // room enough
      {{1400, 50}, {1199, 50}},     // moved left
      {{100, 700}, {100, 399}},     // moved up
      {{1500, 900}, {1199, 399}},   // both
      {{-20, -10}, {0, 0}},         // never beyond the top or left edge
  };
  for (const TCase& c : cases) {
    const QRect r = TCustomSearchForm::DefaultPlacement(c.EditBottomLeft, work);
    EXPECT_EQ(r.topLeft(), c.Expected) << c.EditBottomLeft.x() << "," << c.EditBottomLeft.y();
    EXPECT_EQ(r.size(), QSize(401, 601));
  }
  // A work area smaller than the window: its top-left corner.
  EXPECT_EQ(TCustomSearchForm::DefaultPlacement({300, 300}, QRect(50, 60, 300, 200)).topLeft(), QPoint(50, 60));
}

TEST_F(SearchBarTest, TheFirstWindowIsPlacedUnderTheEdit) {
  TTestSearchEdit* bar = AddBar(KNames);
  Enter(bar);
  TTestSearchForm* form = bar->Form();
  // A stored placement would take the place of the default one. SetUp dropped the store, so none
  // may be found here.
  ASSERT_FALSE(form->CustomFormState());
  const QPoint p = bar->mapToGlobal(QPoint(0, bar->height()));
  const QRect placed = TCustomSearchForm::DefaultPlacement(p, GetDesktopWorkArea(p));
  // The frame, title bar included, stands under the edit; the client area has the size.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->frameGeometry().topLeft(), placed.topLeft());
  EXPECT_GE(form->geometry().top(), p.y());
  EXPECT_EQ(form->size(), placed.size());
}

// --- the pop-up menu ----------------------------------------------------------------------

TEST_F(SearchBarTest, PopupMenuShowsAndSwitchesTheOptions) {
  TTestSearchEdit* bar = AddBar(KNames);
  bar->setText(QStringLiteral("AddItem"));
  // Cut needs a selection to be enabled, which is checked further down.
  bar->setSelection(0, 3);
  auto* menu = new TSearchEditPopupMenu(bar);
  QStringList captions;
  for (QAction* item : menu->actions()) captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
  EXPECT_EQ(captions, QStringList({"Undo", "-", "Cut", "Copy", "Paste", "-", "Select all", "-", "Sub string search",
                                   "Case sensitive search"}));
  // Changed after the menu was built, so the check mark is right only if opening the menu reads
  // the options again.
  SearchBarOptions()->SetCaseSensitive(true);
  ASSERT_TRUE(menu->Popup(bar->mapToGlobal(QPoint(10, bar->height()))));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  EXPECT_TRUE(menu->SubStringItem()->isChecked());
  EXPECT_TRUE(menu->CaseSensitiveItem()->isChecked());
  EXPECT_TRUE(menu->CutItem()->isEnabled());
  SaveScreenshot(menu, QStringLiteral("TSearchEditPopupMenu"));
  menu->close();
  // Works on the closed menu: triggering an item switches its option without the menu being shown.
  menu->CaseSensitiveItem()->trigger();
  EXPECT_FALSE(SearchBarOptions()->CaseSensitive());
  menu->SubStringItem()->trigger();
  EXPECT_FALSE(SearchBarOptions()->SubStrings());
}

}  // namespace
