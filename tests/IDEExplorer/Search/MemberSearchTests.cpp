// The member search bar in the stand-in IDE on fixture units: the rows of a typed name, the
// member filter, the TODO rows, navigation, a unit switch and a re-parse while the list is
// open, the custom window state, and the editor tool bar's factory.
#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "IDEExplorer/DelphiIDE/DelphiIDETestSupport.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Themes.h"
#include "Controls/Kyx.SearchBars.h"
#include "Editing/DisplCache.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Search/MemberSearchFrm.h"
#include "Parser/KyxMetrics.h"
#include "World/FormStates.h"

#include "support/gui/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// Lines count from 0 as the code model counts them.
const char* const KSearchUnit =
    "unit SearchFixture;\r\n"                       // 0
    "\r\n"                                          // 1
    "interface\r\n"                                 // 2
    "\r\n"                                          // 3
    "type\r\n"                                      // 4
    "  TFoo = class\r\n"                            // 5
    "  private\r\n"                                 // 6
    "    FCount: Integer;\r\n"                      // 7
    "    FName: string;\r\n"                        // 8
    "  public\r\n"                                  // 9
    "    procedure DoRefresh;\r\n"                  // 10
    "    function GetCount: Integer;\r\n"           // 11
    "    property Count: Integer read GetCount;\r\n"  // 12
    "  end;\r\n"                                    // 13
    "\r\n"                                          // 14
    "  TBar = class\r\n"                            // 15
    "  private\r\n"                                 // 16
    "    FValue: Integer;\r\n"                      // 17
    "  public\r\n"                                  // 18
    "    procedure Paint;\r\n"                      // 19
    "  end;\r\n"                                    // 20
    "\r\n"                                          // 21
    "procedure GlobalHelper;\r\n"                   // 22
    "\r\n"                                          // 23
    "implementation\r\n"                            // 24
    "\r\n"                                          // 25
    "// TODO: check the refresh order\r\n"          // 26
    "\r\n"                                          // 27
    "procedure TFoo.DoRefresh;\r\n"                 // 28
    "begin\r\n"                                     // 29
    "end;\r\n"                                      // 30
    "\r\n"                                          // 31
    "function TFoo.GetCount: Integer;\r\n"          // 32
    "begin\r\n"                                     // 33
    "  Result := FCount;\r\n"                       // 34
    "end;\r\n"                                      // 35
    "\r\n"                                          // 36
    "procedure TBar.Paint;\r\n"                     // 37
    "begin\r\n"                                     // 38
    "  {TODO paint the frame}\r\n"                  // 39
    "end;\r\n"                                      // 40
    "\r\n"                                          // 41
    "procedure GlobalHelper;\r\n"                   // 42
    "begin\r\n"                                     // 43
    "end;\r\n"                                      // 44
    "\r\n"                                          // 45
    "end.\r\n";

// A second unit whose one class also has a method named Refresh, so that the same search text
// finds something on both sides of a unit switch.
const char* const KOtherUnit =
    "unit OtherFixture;\r\n\r\ninterface\r\n\r\ntype\r\n  TOther = class\r\n  public\r\n"
    "    procedure Refresh;\r\n  end;\r\n\r\nimplementation\r\n\r\nprocedure TOther.Refresh;\r\nbegin\r\nend;\r\n\r\nend.\r\n";

// The fixture puts the bar in a small window beside a plain line edit. Focus moving between the
// two is what opens and hides the list window. Window is the Qt parent of both, so Other and Edit
// are plain pointers that must not be deleted and dangle once Window is reset.
class MemberSearchTest : public TopModuleTrackerTestBase {
 protected:
  // The metrics, the search bar options and the images have to exist before the edit is built.
  // TearDown takes them down in the reverse order, after the window that uses them.
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    // No placement or filter of an earlier test's windows.
    FinalizeFormStateStore();
    InitializeKyxMetrics();
    InitializeSearchBars();
    Images = std::make_unique<TJarnexImagesDM>();
    Window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Window.get());
    Other = new QLineEdit(Window.get());
    layout->addWidget(Other);
    Edit = new TMemberSearchEdit(Window.get());
    layout->addWidget(Edit);
    Window->resize(300, 80);
    Window->show();
    Window->activateWindow();
    // Focus events reach a widget only in the active window, so EnterBar depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  void TearDown() override {
    // The window goes first and takes the bar with it. Events still queued then run while the
    // images, options and metrics exist.
    Window.reset();
    QApplication::processEvents();
    FinalizeFormStateStore();
    Images.reset();
    FinalizeSearchBars();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // Opens the text as a buffer, parses it at once, makes it the active unit and lets the tracker
  // settle on it. Tests call this before they enter the bar. It returns a value, so it must use
  // EXPECT; the ASSERT macros compile only in functions returning void.
  std::shared_ptr<ota::IOTAEditBuffer> OpenUnit(const QString& Name, const char* Text) {
    const auto Buffer = Host.OpenBuffer(Dir.File(Name + QStringLiteral(".pas")), Text);
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    // The null check comes first, so a unit the cache doesn't know fails the expectation and isn't
    // dereferenced.
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    // The tracker follows the switch with a delay, and the link counts as synchronized only after
    // this step.
    Advance(1000);
    EXPECT_TRUE(TopModuleTracker()->ModuleLink()->IsSynchronized());
    return Buffer;
  }
  // Focuses the bar (the window opens with the unit's rows).
  void EnterBar() {
    // The focus change alone drives the bar from inactive to active, so the events it queues have
    // to run before the state is read.
    Edit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(Edit->State(), mssActive);
  }
  // The cast is unchecked and relies on the bar's search form being of this class. The form is
  // there before the bar has been entered, and the custom state test uses it that way.
  TKyxMemberSearchForm* Form() { return static_cast<TKyxMemberSearchForm*>(Edit->SearchForm()); }
  // The rows as "<indent>caption" ("  " per nesting level).
  QStringList Rows() {
    QStringList rows;
    TListItems& items = Form()->ListView()->Items();
    for (int i = 0; i < items.Count(); ++i) {
      TListItem* item = items.Item(i);
      rows << QString(item->Indent() * 2, u' ') + item->Caption();
    }
    return rows;
  }
  // The code item names of the rows (TODO rows left out), with their nesting.
  QStringList CodeRows() {
    QStringList rows;
    TDisplayCache* matches = Form()->SearchMatches();
    for (int i = 0; i < matches->Count(); ++i)
      rows << QString(matches->Rows(i)->NestingLevel * 2, u' ') + matches->CodeItems(i)->Name();
    return rows;
  }

  std::unique_ptr<TJarnexImagesDM> Images;
  std::unique_ptr<QWidget> Window;
  QLineEdit* Other = nullptr;
  TMemberSearchEdit* Edit = nullptr;
};

// Follows one search from typed text to the cursor in the editor: filter, heading row, Enter, then
// the cursor and the top line of the view.
TEST_F(MemberSearchTest, ANameOnlyAMethodMatchesListsItsClassThenTheMethodAndEnterGoesToTheImplementation) {
  const auto Buffer = OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  EnterBar();
  Form()->TodoFilter()->trigger();
  ASSERT_FALSE(Form()->TodoFilter()->Checked());
  // Real key strokes, not setText, so the bar's own key handling is part of the test. The
  // lower-case text has to find the capital R in DoRefresh.
  QTest::keyClicks(Edit, QStringLiteral("refr"));
  QApplication::processEvents();
  EXPECT_EQ(CodeRows(), QStringList({"TFoo", "  DoRefresh"}));
  // With the heading ignored, Enter takes row 1, the method, and not row 0. The cursor checks
  // below depend on that.
  EXPECT_TRUE(Form()->IsFirstItemIgnored()) << "TFoo is listed only for its member";
  EXPECT_TRUE(Rows().value(1).startsWith(QStringLiteral("  "))) << Rows().join(QLatin1Char('|')).toStdString();
  QTest::keyClick(Edit, Qt::Key_Return);
  QApplication::processEvents();
  // Enter also ends the search: the bar drops back to inactive without a focus change made by the
  // test.
  EXPECT_EQ(Edit->State(), mssInactive);
  const ota::TOTAEditPos cursor = Buffer->TopView()->CursorPos();
  EXPECT_EQ(cursor.Line - 1, 28) << "the implementation of TFoo.DoRefresh";
  EXPECT_EQ(cursor.Col - 1, 0);
  // The start line as the code model reports it: the comment above the routine is part of it.
  TCodeItem* Impl = TParsedUnits::Find(TopModuleTracker()->ModuleLink()->GetModule(), QStringLiteral("DoRefresh"));
  // A failed lookup gives null, the cast passes null on, and the assertion below stops the test
  // before Impl() is called on it.
  auto* Proc = dynamic_cast<TProcItem*>(Impl);
  ASSERT_TRUE(Proc && Proc->Impl());
  EXPECT_EQ(Proc->Impl()->StartLine(), 26);
  EXPECT_EQ(Buffer->TopView()->TopPos().Line - 1, Proc->Impl()->StartLine()) << "its start line at the top";
}

// The containers keep the order of the source, TFoo before TBar, while the members below each are
// sorted by name: FCount is declared first in TFoo but comes third. A global routine is listed
// under the unit's own name.
TEST_F(MemberSearchTest, AnEmptyTextListsEveryContainerWithItsSortedMembersAndTheTodoItems) {
  OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  EnterBar();
  EXPECT_EQ(CodeRows(), QStringList({"TFoo", "  Count", "  DoRefresh", "  FCount", "  FName", "  GetCount", "TBar",
                                     "  FValue", "  Paint", "SearchFixture", "  GlobalHelper"}));
  const QStringList rows = Rows();
  ASSERT_EQ(rows.size(), 13);
  EXPECT_EQ(rows.mid(11), QStringList({"TODO paint the frame (TBar.Paint)",
                                       "TODO: check the refresh order (TFoo.DoRefresh)"}))
      << "TODO rows from the last to the first";
  EXPECT_EQ(Form()->ListView()->Items().Item(11)->ImageIndex(), 96);
  EXPECT_FALSE(Form()->IsFirstItemIgnored()) << "every name matches an empty text";
}

// A class that doesn't match by itself is listed for its matching members, so it has to go when
// the filter removes the last of them.
TEST_F(MemberSearchTest, UncheckingFieldsRemovesAClassWhoseOnlyMatchesWereFields) {
  OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  EnterBar();
  // setText filters at once. The rows can be read on the next line with no event processing
  // between.
  Edit->setText(QStringLiteral("Value"));
  EXPECT_EQ(CodeRows(), QStringList({"TBar", "  FValue"}));
  // Triggering the action has to rebuild the rows for the text already typed, here from two code
  // rows to none.
  Form()->FieldFilter()->trigger();
  EXPECT_FALSE(Form()->MemberFilter().Contains(ckField));
  EXPECT_TRUE(CodeRows().isEmpty());
  EXPECT_EQ(Rows().size(), 2) << "the two TODO rows stay whatever the text";
  Edit->setText(QStringLiteral("Count"));
  // With fields allowed, FCount would stand between Count and GetCount. The property and the
  // method stay because the filter goes by the kind of member.
  EXPECT_EQ(CodeRows(), QStringList({"TFoo", "  Count", "  GetCount"})) << "no FCount without fields";
}

TEST_F(MemberSearchTest, ATodoRowIsListedWhateverTheTextAndPutsItsLineTwoBelowTheTop) {
  const auto Buffer = OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  EnterBar();
  Edit->setText(QStringLiteral("zzz"));
  ASSERT_EQ(Rows(), QStringList({"TODO paint the frame (TBar.Paint)", "TODO: check the refresh order (TFoo.DoRefresh)"}));
  EXPECT_FALSE(Form()->IsFirstItemIgnored()) << "a TODO row is no heading";
  Form()->SelectListItem(1);
  const ota::TOTAEditPos cursor = Buffer->TopView()->CursorPos();
  EXPECT_EQ(cursor.Line - 1, 26);
  EXPECT_EQ(cursor.Col - 1, 0);
  EXPECT_EQ(Buffer->TopView()->TopPos().Line - 1, 24);
  // Unchecked: no TODO rows.
  Form()->TodoFilter()->trigger();
  EXPECT_EQ(Form()->RowCount(), 0);
}

// Takes in the row colours under both styles, the jump to a class declaration, and a row index
// that has no match behind it.
TEST_F(MemberSearchTest, AContainerRowLandsOnTheDeclarationAndARowOutsideShowsOutOfSync) {
  const auto Buffer = OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  EnterBar();
  // The class matches by its own name here. None of its members do, so it stands alone in the
  // list.
  Edit->setText(QStringLiteral("TBar"));
  ASSERT_EQ(CodeRows(), QStringList({"TBar"}));
  // Containers on the container colour, members on the window's.
  Edit->setText(QStringLiteral("Value"));
  ASSERT_EQ(CodeRows(), QStringList({"TBar", "  FValue"}));
  // Under the IDE style (the stand-in IDE's theming is on) every row keeps the window colour.
  ASSERT_TRUE(TKyxStyle::IsIDEStyle());
  // The colour is passed by reference and may be replaced. Each check starts from clWindow, so an
  // unchanged value means the row was left alone.
  TColor themed = clWindow;
  Form()->AdjustItemBackGndColor(Form()->ListView()->Items().Item(0), themed);
  EXPECT_EQ(themed, clWindow);
  // Container colouring takes effect only away from the IDE style. The same row 0 that kept
  // clWindow above now gets the option's container colour, and row 1, a member, still doesn't.
  TKyxStyle::SetCurrentStyle(StyleServices());
  TColor container = clWindow;
  Form()->AdjustItemBackGndColor(Form()->ListView()->Items().Item(0), container);
  EXPECT_EQ(container, JarnexOptions()->ContainerColor());
  TColor member = clWindow;
  Form()->AdjustItemBackGndColor(Form()->ListView()->Items().Item(1), member);
  EXPECT_EQ(member, clWindow);
  Form()->resize(401, 120);
  QApplication::processEvents();
  SaveScreenshot(Form(), QStringLiteral("TKyxMemberSearchForm-system-style"));
  // The current style is set through a static call and isn't tied to this window, so it has to be
  // put back for what follows, later tests included.
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  Edit->setText(QStringLiteral("TBar"));
  Form()->SelectListItem(0);
  const ota::TOTAEditPos cursor = Buffer->TopView()->CursorPos();
  EXPECT_EQ(cursor.Line - 1, 15);
  EXPECT_EQ(cursor.Col - 1, 2) << "at the declaration's start position less one";
  // A row the list asks for beyond the rows.
  TListItems& items = Form()->ListView()->Items();
  // Raising the count makes the list ask for a row that the matches don't cover, as when the two
  // disagree for a moment. Such a row must give a caption and no image, and selecting it must
  // leave the cursor where it was.
  items.SetCount(items.Count() + 1);
  EXPECT_EQ(items.Item(items.Count() - 1)->Caption(), QStringLiteral("Matches out of sync"));
  EXPECT_EQ(items.Item(items.Count() - 1)->ImageIndex(), -1);
  Form()->SelectListItem(items.Count() - 1);  // navigates nowhere
  EXPECT_EQ(Buffer->TopView()->CursorPos().Line - 1, 15);
}

// The typed text must survive the switch and be applied to the new unit, and the window must
// observe the module just as long as it is shown.
TEST_F(MemberSearchTest, SwitchingUnitsWhileTheListIsOpenRebuildsIt) {
  OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  EnterBar();
  Form()->TodoFilter()->trigger();
  Edit->setText(QStringLiteral("Refresh"));
  ASSERT_EQ(CodeRows(), QStringList({"TFoo", "  DoRefresh"}));
  ASSERT_TRUE(Form()->ObservingModule());
  // Another unit becomes the active one (the bar keeps the keyboard).
  const auto Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("OtherFixture.pas")), KOtherUnit);
  TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
  // The new unit is parsed before it becomes active, so the tracker finds a finished tree when it
  // reaches it.
  ASSERT_TRUE(Info && Info->ForceSynchronization());
  Host.SwitchTo(Buffer);
  Advance(1000);
  // Nobody has touched the edit: "Refresh" is still in it and now finds the method of TOther.
  EXPECT_EQ(CodeRows(), QStringList({"TOther", "  Refresh"}));
  // Hidden, the window listens no more.
  Other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(Form()->isVisible());
  EXPECT_FALSE(Form()->ObservingModule());
}

// Between the swap of the tree and its announcement the rows point into a tree the cache has
// already let go. The window must own that tree until it rebuilds, and release it then.
TEST_F(MemberSearchTest, AReparseSwappedInWhileTheListIsShownKeepsTheRowsValidUntilTheRebuild) {
  const auto Buffer = OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  EnterBar();
  Form()->TodoFilter()->trigger();
  Edit->setText(QStringLiteral("o"));
  // The steps below select row 1 and move down from it, so three rows are the least that will do.
  ASSERT_GE(Form()->SearchMatches()->Count(), 3);
  TKyxModuleLink* Link = TopModuleTracker()->ModuleLink();
  // Only the window may keep the old tree alive: the test holds no reference to it.
  const std::weak_ptr<TModuleItem> old = Link->ModuleInfo()->ModulePtr();
  // The shared pointer from lock() is gone at the end of this statement. What remains is a bare
  // address for comparing, which keeps nothing alive.
  const TModuleItem* const before = old.lock().get();
  EXPECT_EQ(Form()->RowsModule().get(), before);
  // A re-parse swaps a new tree in; the cache announces it through the event loop, later.
  ota::TOTAEditPos top{1, 1};
  // With the cursor at the very start, the typed line goes above the unit and moves every
  // declaration down by one, so the old and new trees really differ in their positions.
  Buffer->TopView()->SetCursorPos(top);
  Host.TypeText(Buffer, "{ edited }\r\n");
  // The parse is finished when this returns, but the report still waits in the event loop. Running
  // the loop before the checks up to the next processEvents would rebuild the rows and leave
  // nothing to test.
  ASSERT_TRUE(Link->ModuleInfo()->ForceSynchronization());
  // The address comparison is sound because the rows still hold the old tree, so the new one can't
  // have been placed at the same address.
  ASSERT_NE(Link->ModuleInfo()->Module(), before) << "a new tree is in the cache";
  EXPECT_EQ(Form()->RowsModule().get(), before) << "not reported yet";
  EXPECT_FALSE(old.expired()) << "the rows hold their tree";
  // A key and a selection before the report: the rows still read their own tree.
  Form()->SelectListItem(1);
  QTest::keyClick(Form()->ListView()->View(), Qt::Key_Down);
  // The captions are thrown away on purpose. Reading them makes each row go through its code item,
  // which would touch freed memory if the old tree were gone.
  for (int i = 0; i < Form()->RowCount(); ++i) Form()->ListView()->Items().Item(i)->Caption();
  EXPECT_EQ(Form()->RowsModule().get(), before);
  // The report rebuilds the rows on the new tree.
  QApplication::processEvents();
  EXPECT_EQ(Form()->RowsModule(), Link->ModuleInfo()->ModulePtr());
  // An expired pointer proves there is no other owner left, so the rebuild dropped the window's
  // last reference.
  EXPECT_TRUE(old.expired()) << "the old tree went with the old rows";
  EXPECT_GE(Form()->SearchMatches()->Count(), 3);
}

// Takes the filter from the actions to text, into the form state store and back into a second
// window.
TEST_F(MemberSearchTest, TheCustomStateRoundTrips) {
  OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  TKyxMemberSearchForm* form = Form();
  const TCodeItems everything =
      TKyxMemberSearchForm::DefaultMemberFilter() + TCodeItems{ckFunctionPointer, ckMethodReference, ckEnum};
  EXPECT_EQ(form->MemberFilter(), everything) << "every action starts checked";
  EXPECT_TRUE(form->TodoFilter()->Checked());
  // The bar: four member kinds, a separator, three type kinds, a separator, the TODO items; the
  // resolution clauses have no button.
  QStringList buttons;
  for (int i = 0; i < form->FilterBar()->ButtonCount(); ++i) {
    auto* button = qobject_cast<TToolButton*>(form->FilterBar()->Buttons(i));
    ASSERT_NE(button, nullptr);
    // A separator is a tool button without an action, shown here as "-".
    buttons << (button->Action() ? button->Action()->Caption() : QStringLiteral("-"));
  }
  EXPECT_EQ(buttons, QStringList({"Fields", "Methods", "Properties", "Events", "-", "Procedures", "Delegates",
                                  "Other Types", "-", "Todo items"}));
  EXPECT_EQ(form->ResClauseFilter()->Caption(), QStringLiteral("Method Resolution Clauses"));
  // One kind of the delegate group is enough to check its action. The filter is then read back
  // from the actions, so the saved text names all three kinds of the group though just
  // ckMethodReference was set.
  form->SetMemberFilter(TCodeItems{ckField, ckMethodReference});
  form->TodoFilter()->SetChecked(false);
  EXPECT_TRUE(form->FieldFilter()->Checked());
  EXPECT_TRUE(form->DelegateFilter()->Checked()) << "any kind of the group checks it";
  EXPECT_FALSE(form->MethodFilter()->Checked());
  const QString state = form->CustomFormStateText();
  EXPECT_EQ(state, QStringLiteral("members=[ckDelegate,ckFunctionPointer,ckMethodReference,ckField]\r\n"
                                  "todo-items=False\r\n"));
  form->SavePlacement();

  // A new window restores the filter from the form state store.
  TKyxMemberSearchForm* restored = TBaseForm::Create<TKyxMemberSearchForm>(Window.get());
  restored->RestorePlacement();
  // Compared with the first window's filter, not with the set passed in, since the grouping has
  // widened that from two kinds to four.
  EXPECT_EQ(restored->MemberFilter(), form->MemberFilter());
  EXPECT_FALSE(restored->TodoFilter()->Checked());
  delete restored;
  FinalizeFormStateStore();
}

TEST_F(MemberSearchTest, TheEditorToolbarBuilderMakesTheMemberSearchEdit) {
  InitializeMemberSearchBar();
  // The setter hands back the factory it replaces, which makes swapping in an empty one the way to
  // read it. The real one has to be put back right after.
  const TMemberSearchEditFactory factory = SetMemberSearchEditFactory({});
  ASSERT_TRUE(factory);
  SetMemberSearchEditFactory(factory);
  QWidget parent;
  // The edit becomes a child of the local widget and is destroyed with it at the end of the test.
  QWidget* made = factory(&parent);
  auto* edit = qobject_cast<TMemberSearchEdit*>(made);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toolTip(), QStringLiteral("@Member Search bar|Enter (partial) name to search entity in module."));
  EXPECT_EQ(edit->parentWidget(), &parent);
  FinalizeMemberSearchBar();
  EXPECT_FALSE(SetMemberSearchEditFactory({})) << "the shut-down takes the factory out";
}

TEST_F(MemberSearchTest, ScreenshotOfTheMembersUnderATypedName) {
  OpenUnit(QStringLiteral("SearchFixture"), KSearchUnit);
  EnterBar();
  Edit->setText(QStringLiteral("e"));
  // "e" occurs in several members and not in TFoo, so the picture shows a heading with DoRefresh
  // selected below it.
  ASSERT_GE(Form()->RowCount(), 4);
  Form()->SelectListItem(1);
  Form()->resize(401, 320);
  QApplication::processEvents();
  SaveScreenshot(Form(), QStringLiteral("TKyxMemberSearchForm-members"));
}

}  // namespace
}  // namespace kyx::test
