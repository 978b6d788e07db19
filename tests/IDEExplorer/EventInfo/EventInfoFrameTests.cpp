// The event handler view in the stand-in IDE over forms the host reads from the text form files
// beside their units: the rows and the status, sorting, the handler at the cursor, locating a
// handler, selecting a component, the report, the desktop values and following the top module.
#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Kyx.EventInfo.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/IniFiles.h"
#include "Platform/ToolsAPI/FormDesigner.h"
#include "Platform/ToolsAPI/IDEServices.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/Menus.h"
#include "World/TextStrm.h"

#include "support/gui/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTest>

#include <memory>

namespace kyx::test {
namespace {

using namespace kyx::ota;

// Returns the raw bytes of a file in the eventinfo test data. It uses EXPECT because a function
// with a return value cannot use ASSERT: a file that does not open records a failure, and the
// caller carries on with no bytes.
QByteArray FixtureBytes(const QString& Name) {
  QFile File(TestDataDir() + QStringLiteral("/eventinfo/") + Name);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name.toStdString();
  return File.readAll();
}

// The tests open a unit first and make the frame after it, since the frame loads the rows of the
// module that is on top at that moment. The checks then read the frame's own event list, the list
// view or the editor's cursor.
class EventInfoFrameTest : public TopModuleTrackerTestBase {
 protected:
  // The frame goes first because it may be a child of Dock. Qt deletes the children of a widget
  // with it, so resetting Dock first would leave Frame holding a deleted object, which it would
  // delete again.
  void TearDown() override {
    Frame.reset();
    Dock.reset();
    TopModuleTrackerTestBase::TearDown();
  }

  // Copies the fixture unit (and its form file, when Form is given) into the test folder and
  // opens it as a user would, with the tracker settled on it.
  QString OpenUnit(const QString& Unit, const QString& Form = {}) {
    const QString File = Dir.Write(Unit, FixtureBytes(Unit));
    // The form file must be on disk before the unit is opened, because the host reads the form
    // from the file beside the unit.
    if (!Form.isEmpty()) Dir.Write(Form, FixtureBytes(Form));
    EXPECT_TRUE(Supports<IOTAActionServices>(Host.Services())->OpenFile(File));
    TModuleInfo* Info = Cache()->ReferToModuleInfo(File);
    // Forces the parse now instead of waiting for the cache to get to it. The Info test comes
    // first, so a unit the cache does not know fails here without a null access.
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Advance(1000);
    // Guards the tests that follow: rows read before the tracker's link has caught up would belong
    // to an older state of the module.
    EXPECT_TRUE(TopModuleTracker()->ModuleLink()->IsSynchronized());
    return File;
  }
  // The path is kept in MainFile for the test that later looks the unit up in the cache again.
  void OpenMainForm() { MainFile = OpenUnit(QStringLiteral("MainFrm.pas"), QStringLiteral("MainFrm.dfm")); }
  TEventInfoFrame* MakeFrame(QWidget* Parent = nullptr) {
    // Destroys the old frame before the new one is built. With the next line alone the new frame
    // would be constructed first, as the argument is evaluated before reset runs, and two frames
    // would exist side by side for a while.
    Frame.reset();
    Frame.reset(TBaseFrame::Create<TEventInfoFrame>(Parent));
    Frame->resize(480, 220);
    // After this call the rows are loaded and sorted in the default order; the tests read them
    // with no further step.
    Frame->InitSettings();
    return Frame.get();
  }

  // The rows as "component | event | handler | image", in display order, after the status.
  QStringList Rows() const {
    QStringList Lines{Frame->StatusLbl()->text()};
    TListItems& Items = Frame->ListView()->Items();
    for (int I = 0; I < Items.Count(); ++I) {
      TListItem* Item = Items.Item(I);
      Lines << QStringLiteral("%1 | %2 | %3 | %4").arg(Item->Caption(), Item->SubItems()[0], Item->SubItems()[1]).arg(Item->ImageIndex());
    }
    return Lines;
  }
  // The handler column of the rows, as "handler/component/event".
  QStringList Keys() const {
    // Reads the frame's event list and not the list view, so a comparison of keys says nothing
    // about the shown rows; those need a check of their own.
    QStringList Lines;
    for (int I = 0; I < Frame->EventList().Count(); ++I) {
      const TEventHandlerInfo* Info = Frame->EventList().Infos(I);
      Lines << QStringLiteral("%1/%2/%3").arg(Info->Handler, Info->Comp, Info->Event);
    }
    return Lines;
  }
  QList<int> SelectedRows() const {
    QList<int> Rows;
    // The selection model promises no order for the rows it returns, hence the sort before tests
    // compare them with a fixed list.
    for (const QModelIndex& Index : Frame->ListView()->View()->selectionModel()->selectedRows()) Rows << Index.row();
    std::sort(Rows.begin(), Rows.end());
    return Rows;
  }
  // Finds the first row of a handler in the present sort order, or -1. ButtonClick is wired to
  // three components, so it needs Comp to name one row: with "MainForm.Panel1" the default order
  // gives row 2, without it row 0. The comparison is exact, including case.
  int RowOf(const QString& Handler, const QString& Comp = {}) const {
    for (int I = 0; I < Frame->EventList().Count(); ++I)
      if (Frame->EventList().Infos(I)->Handler == Handler && (Comp.isEmpty() || Frame->EventList().Infos(I)->Comp == Comp)) return I;
    return -1;
  }
  // The text of the unit's line (1-based edit line).
  QString LineText(int EditLine) const {
    // Reads the fixture on disk and not the editor buffer, so the numbers agree with the editor
    // just as long as the test has not edited the unit. A line number outside the file gives an
    // empty string.
    const QStringList Lines = QString::fromUtf8(FixtureBytes(QStringLiteral("MainFrm.pas"))).split(QStringLiteral("\r\n"));
    return Lines.value(EditLine - 1);
  }
  // The 1-based edit line of the first line that starts with Text.
  int LineOf(const QString& Text) const {
    // The match is on the start of the line, indentation included. That is how "procedure
    // TMainForm.ButtonClick" finds the implementation at the left margin and passes over the
    // indented declaration in the class. When nothing matches, the result is 0, which is no edit
    // line, along with a recorded failure.
    const QStringList Lines = QString::fromUtf8(FixtureBytes(QStringLiteral("MainFrm.pas"))).split(QStringLiteral("\r\n"));
    for (int I = 0; I < Lines.size(); ++I)
      if (Lines[I].startsWith(Text)) return I + 1;
    ADD_FAILURE() << "no line " << Text.toStdString();
    return 0;
  }
  // Asks for the top view on each call, so it follows whichever unit was opened last.
  std::shared_ptr<IOTAEditView> View() const {
    return Supports<IOTAEditorServices>(Host.Services())->TopView();
  }
  // The editor position takes the column first and the line second, the reverse of the parameters
  // here.
  void PutCursor(int EditLine, int Column = 5) { View()->SetCursorPos({Column, EditLine}); }

  QString MainFile;
  std::unique_ptr<QWidget> Dock;  // a parent, as the dock form is
  // Declared after Dock so that it is destroyed before it, the same order that TearDown keeps.
  std::unique_ptr<TEventInfoFrame> Frame;
};

// The golden files have the form of Rows(): the status on the first line, then a line for each row
// in display order. Both form formats must lead to the same default sort, ascending on the handler
// column, which is column 2.
TEST_F(EventInfoFrameTest, RowsOfTheDelphiAndTheLazarusForm) {
  const struct {
    const char* Unit;
    const char* Form;
    const char* Golden;
  } Cases[] = {{"MainFrm.pas", "MainFrm.dfm", "MainFrm.rows.txt"}, {"LazMain.pas", "LazMain.lfm", "LazMain.rows.txt"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Unit);
    OpenUnit(QString::fromLatin1(Case.Unit), QString::fromLatin1(Case.Form));
    MakeFrame();
    // Skipping empty parts keeps the newline at the end of the golden file from counting as an
    // extra, empty row.
    const QStringList Golden = QString::fromUtf8(FixtureBytes(QString::fromLatin1(Case.Golden))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(Rows(), Golden);
    EXPECT_EQ(Frame->SortColumn(), 2);
    EXPECT_FALSE(Frame->Descending());
  }
}

TEST_F(EventInfoFrameTest, AUnitWithoutAFormHasNoRows) {
  // No form name is passed, so no form file lies beside the unit and the frame has the status text
  // alone to show.
  OpenUnit(QStringLiteral("NoForm.pas"));
  MakeFrame();
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("No designer module or no designer information available")});
  EXPECT_EQ(Frame->ListView()->EmptyListText(), QStringLiteral("no event handlers available"));
  // Nothing to locate or select, and no failure.
  Frame->SelectHandler(QStringLiteral("Run"), true);
  Frame->SelectComponentAction()->Execute();
  EXPECT_EQ(Frame->EventList().Count(), 0);
}

// Each case lists the clicked columns and the order they lead to. A click on the current column
// reverses the direction, and a click on another column starts ascending. Since a new frame is
// already ascending on column 2, the single click {2} gives descending, while {0} gives ascending
// and {0, 0} descending.
TEST_F(EventInfoFrameTest, SortingTable) {
  OpenMainForm();
  MakeFrame();
  const QString Cancel = QStringLiteral("ButtonClick/MainForm.CancelButton/OnClick");
  const QString Ok = QStringLiteral("ButtonClick/MainForm.OkButton/OnClick");
  const QString Panel = QStringLiteral("ButtonClick/MainForm.Panel1/OnDblClick");
  const QString Create = QStringLiteral("FormCreate/MainForm/OnCreate");
  const QString Edit = QStringLiteral("NameEditChange/MainForm.NameEdit/OnChange");
  // A published method that no component uses: its component and event are empty. Empty text sorts
  // before any name, so this row leads on columns 0 and 1 ascending, and comes last on the handler
  // column because of its own name.
  const QString Unused = QStringLiteral("UnusedHandler//");
  const struct {
    std::vector<int> Clicks;
    bool Descending;
    QStringList Order;
  } Cases[] = {
      // The handler, then the component and the event decide.
      {{}, false, {Cancel, Ok, Panel, Create, Edit, Unused}},
      {{2}, true, {Unused, Edit, Create, Panel, Ok, Cancel}},
      {{2, 2}, false, {Cancel, Ok, Panel, Create, Edit, Unused}},
      {{0}, false, {Unused, Create, Cancel, Edit, Ok, Panel}},
      {{0, 0}, true, {Panel, Ok, Edit, Cancel, Create, Unused}},
      {{1}, false, {Unused, Edit, Cancel, Ok, Create, Panel}},
      {{1, 1}, true, {Panel, Create, Ok, Cancel, Edit, Unused}},
      // Another column after a descending one sorts ascending.
      {{0, 0, 2}, false, {Cancel, Ok, Panel, Create, Edit, Unused}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Clicks));
    // A new frame for each case, as the clicks count from the default sort. On a reused frame the
    // result would depend on where the case before it ended.
    MakeFrame();
    for (const int Column : Case.Clicks) Frame->SortOnColumn(Column);
    EXPECT_EQ(Frame->Descending(), Case.Descending);
    // Descending is the full reverse of ascending, ties included: for {2} the three ButtonClick
    // rows come out as Panel1, OkButton, CancelButton.
    EXPECT_EQ(Keys(), Case.Order);
    // The list view keeps a sort column of its own, which has to agree with the one the frame
    // sorts on.
    EXPECT_EQ(Frame->ListView()->SortColumn(), Case.Clicks.empty() ? 2 : Case.Clicks.back());
    // The shown rows follow the model.
    EXPECT_EQ(Frame->ListView()->Items().Item(0)->SubItems()[1], Case.Order.first().section(QLatin1Char('/'), 0, 0));
  }
  // A click on a column header sorts on it.
  MakeFrame();
  // The first click moves from column 2 to column 1 and so sorts ascending; the second click, on
  // the same column, turns it round.
  Frame->ListView()->ColumnClick(1);
  EXPECT_EQ(Frame->SortColumn(), 1);
  EXPECT_EQ(Keys().first(), Unused);
  Frame->ListView()->ColumnClick(1);
  EXPECT_TRUE(Frame->Descending());
  EXPECT_EQ(Keys().first(), Panel);
  // The sort actions are the same as the column clicks.
  MakeFrame();
  Frame->SortOnEventAction()->Execute();
  EXPECT_EQ(Frame->SortColumn(), 1);
  Frame->SortOnComponentAction()->Execute();
  EXPECT_EQ(Frame->SortColumn(), 0);
  Frame->SortOnEventHandlerAction()->Execute();
  // Each action here changes the column, so each sorts ascending. Had the last one come out
  // descending, UnusedHandler would be first.
  EXPECT_EQ(Keys().first(), Cancel);
}

TEST_F(EventInfoFrameTest, LoadingSelectsTheRowsOfTheHandlerAtTheCursor) {
  OpenMainForm();
  // The cursor is placed before the frame is made, because it is the load that marks the rows.
  // "Helper;" stands inside the body of ButtonClick.
  PutCursor(LineOf(QStringLiteral("  Helper;")));
  MakeFrame();
  // ButtonClick sorts before the other handlers and is wired to three components, so its rows are
  // 0, 1 and 2.
  EXPECT_EQ(SelectedRows(), (QList<int>{0, 1, 2}));
  for (const int Row : SelectedRows()) EXPECT_EQ(Frame->EventList().Infos(Row)->Handler, QStringLiteral("ButtonClick"));
  // Marking the rows moved nothing in the editor.
  EXPECT_EQ(View()->CursorPos().Line, LineOf(QStringLiteral("  Helper;")));
  // The cursor in another handler marks its one row; outside every handler nothing.
  PutCursor(LineOf(QStringLiteral("  Caption := 'Main';")));
  Frame->SelectCurrentHandler();
  EXPECT_EQ(SelectedRows(), QList<int>{RowOf(QStringLiteral("FormCreate"))});
  // The uses clause lies outside every method, so the earlier mark on FormCreate has to be cleared
  // and not just left alone.
  PutCursor(LineOf(QStringLiteral("uses")));
  Frame->SelectCurrentHandler();
  EXPECT_EQ(SelectedRows(), QList<int>{});
}

// For each handler the table gives the line that must be on top of the view and the line the
// cursor must land on. The second name is written in lower case on purpose, since Pascal names
// ignore case.
TEST_F(EventInfoFrameTest, LocatingAHandler) {
  OpenMainForm();
  MakeFrame();
  const struct {
    const char* Handler;
    const char* Top;     // the line shown on top
    const char* Cursor;  // the line of the cursor
  } Cases[] = {
      // The implementation, not the declaration; the first line inside the body.
      {"ButtonClick", "procedure TMainForm.ButtonClick", "  Helper;"},
      {"formcreate", "procedure TMainForm.FormCreate", "  Caption := 'Main';"},
      // A body on one line: the cursor on that line.
      {"NameEditChange", "procedure TMainForm.NameEditChange", "begin OkButton.Enabled"},
      // An empty body: the end line.
      {"UnusedHandler", "procedure TMainForm.UnusedHandler", "end;"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Handler);
    // Sends the cursor back to the top before each case, so a call that moved nothing could not
    // pass on the position left by the case before.
    PutCursor(1, 1);
    Frame->SelectHandler(QString::fromLatin1(Case.Handler), false);
    EXPECT_EQ(View()->TopPos().Line, LineOf(QString::fromLatin1(Case.Top)));
    EXPECT_TRUE(LineText(View()->CursorPos().Line).startsWith(QString::fromLatin1(Case.Cursor))) << LineText(View()->CursorPos().Line).toStdString();
    // The cursor must be below the heading even when the body is a single line. For the text
    // "end;", which may begin several lines, this also rules out a match above the method.
    EXPECT_GT(View()->CursorPos().Line, LineOf(QString::fromLatin1(Case.Top)));
  }
  // A name the class does not have moves nothing.
  PutCursor(3, 1);
  Frame->SelectHandler(QStringLiteral("NoSuchHandler"), true);
  EXPECT_EQ(View()->CursorPos().Line, 3);
}

TEST_F(EventInfoFrameTest, MovingThroughTheListFollowsTheHandlers) {
  OpenMainForm();
  MakeFrame();
  Frame->show();
  QItemSelectionModel* Selection = Frame->ListView()->View()->selectionModel();
  const auto Model = Frame->ListView()->View()->model();
  // Moves the current row and the selection together, as an arrow key in the list does. No action
  // is run, so the cursor can reach the handler just through the frame's response to the row
  // change.
  Selection->setCurrentIndex(Model->index(RowOf(QStringLiteral("NameEditChange")), 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_TRUE(LineText(View()->CursorPos().Line).startsWith(QStringLiteral("begin OkButton")));
  Selection->setCurrentIndex(Model->index(RowOf(QStringLiteral("FormCreate")), 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(LineText(View()->CursorPos().Line), QStringLiteral("  Caption := 'Main';"));
  // Locate Handler does the same for the focused row.
  PutCursor(1, 1);
  Frame->LocateHandlerAction()->Execute();
  EXPECT_EQ(LineText(View()->CursorPos().Line), QStringLiteral("  Caption := 'Main';"));
}

TEST_F(EventInfoFrameTest, SelectComponentPicksTheFocusedRowsComponent) {
  OpenMainForm();
  MakeFrame();
  const auto Module = Supports<IOTAModuleServices>(Host.Services())->CurrentModule();
  // The module must have two files, the unit at index 0 and the form at index 1, before the form
  // editor is fetched by its index.
  ASSERT_EQ(Module->ModuleFileCount(), 2);
  const auto Designer = Supports<IOTAFormEditor>(Module->ModuleFileEditors(1))->FormDesigner();
  // The rows name a component with its path, "MainForm.OkButton", but the designer selects by the
  // last part, "OkButton". The form itself has no path and is selected as "MainForm".
  const struct {
    const char* Handler;
    const char* Comp;
    const char* Selected;
  } Cases[] = {{"ButtonClick", "MainForm.OkButton", "OkButton"}, {"FormCreate", "MainForm", "MainForm"}, {"ButtonClick", "MainForm.Panel1", "Panel1"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Comp);
    // RowOf gives an index into the event list that is used here on the list view's items, which
    // works because both hold the rows in the same order.
    Frame->ListView()->SetItemFocused(Frame->ListView()->Items().Item(RowOf(QString::fromLatin1(Case.Handler), QString::fromLatin1(Case.Comp))));
    Frame->SelectComponentAction()->Execute();
    EXPECT_EQ(Designer->Selection(), QStringList{QString::fromLatin1(Case.Selected)});
  }
  // A double click on a row does the same, once the click has been handled.
  Frame->show();
  QAbstractItemView* List = Frame->ListView()->View();
  const QModelIndex Row = List->model()->index(RowOf(QStringLiteral("NameEditChange")), 0);
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(Row).center());
  QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(Row).center());
  // The selection follows after the mouse events have returned, so the check keeps the event loop
  // running until it holds or times out.
  QTRY_COMPARE(Designer->Selection(), QStringList{QStringLiteral("NameEdit")});
  // Selects Panel1 first, so the designer holds a known component other than NameEdit when the
  // unwired row is tried. If that row cleared or changed the selection, the last check would see
  // it.
  Frame->ListView()->SetItemFocused(Frame->ListView()->Items().Item(RowOf(QStringLiteral("ButtonClick"), QStringLiteral("MainForm.Panel1"))));
  Frame->SelectComponent();
  // The row of an unwired method names no component: the selection stays.
  Frame->ListView()->SetItemFocused(Frame->ListView()->Items().Item(RowOf(QStringLiteral("UnusedHandler"))));
  Frame->SelectComponent();
  EXPECT_EQ(Designer->Selection(), QStringList{QStringLiteral("Panel1")});
}

TEST_F(EventInfoFrameTest, TheReportLines) {
  OpenMainForm();
  MakeFrame();
  // The report follows the order of the list, so sorting on the component fixes the order of the
  // lines expected below.
  Frame->SortOnColumn(0);
  TStringList Lines;
  {
    // The inner block ends the stream's life before Lines is read, so nothing can still be held
    // back in it.
    TStringsText Stream(&Lines, false);
    Frame->WriteReport(Stream);
  }
  // A line is the component, a dot, the event, an arrow and the handler. The unwired method has
  // neither component nor event, which leaves just the dot before the arrow.
  EXPECT_EQ(Lines.Text(), QStringLiteral(". -> UnusedHandler\r\n"
                                         "MainForm.OnCreate -> FormCreate\r\n"
                                         "MainForm.CancelButton.OnClick -> ButtonClick\r\n"
                                         "MainForm.NameEdit.OnChange -> NameEditChange\r\n"
                                         "MainForm.OkButton.OnClick -> ButtonClick\r\n"
                                         "MainForm.Panel1.OnDblClick -> ButtonClick\r\n"));
  EXPECT_EQ(Frame->TextOutDialog().Title, QStringLiteral("Event Handler Analysis"));
  EXPECT_EQ(Frame->TextOutDialog().FontName, QStringLiteral("Arial"));
  EXPECT_TRUE(Frame->TextOutDialog().EnabledDestinations == TTextDestinations::All());
}

TEST_F(EventInfoFrameTest, PopupActions) {
  OpenMainForm();
  MakeFrame();
  // The order of the table is the order of the popup menu. A key of 0 means no shortcut and an
  // image of -1 no image. The virtual key codes of the function keys are consecutive, so VK_F1 + 4
  // is F5.
  const struct {
    const char* Name;
    const char* Caption;
    TShortCut Key;
    int Image;
    const char* Category;
  } Expected[] = {
      {"actReport", "Report...", 0, TEventInfoFrame::KReportImage, ""},
      {"actLocateHandler", "Locate Handler", 0, -1, ""},
      {"actSelectComponent", "Select Component", TShortCut(scCtrl | VK_RETURN), -1, ""},
      {"actRefresh", "Refresh", TShortCut(VK_F1 + 4), TEventInfoFrame::KRefreshImage, ""},
      {"actSortOnComponent", "Sort on Component", 0, -1, "Sort"},
      {"actSortOnEvent", "Sort on Event", 0, -1, "Sort"},
      {"actSortOnEventHandler", "Sort on Event Handler", 0, -1, "Sort"},
      {"actSep1", "-", 0, -1, ""},
  };
  // Must be an ASSERT: the loop indexes the actions by the length of the table, and a shorter list
  // would be read past its end.
  ASSERT_EQ(Frame->PopupActions().size(), std::size(Expected));
  for (size_t I = 0; I < std::size(Expected); ++I) {
    TAction* Action = Frame->PopupActions()[I];
    SCOPED_TRACE(Expected[I].Name);
    EXPECT_EQ(Action->objectName(), QString::fromLatin1(Expected[I].Name));
    EXPECT_EQ(Action->text(), QString::fromLatin1(Expected[I].Caption));
    EXPECT_EQ(Action->ShortCut(), Expected[I].Key);
    EXPECT_EQ(Action->ImageIndex(), Expected[I].Image);
    EXPECT_EQ(Action->Category(), QString::fromLatin1(Expected[I].Category));
  }
  // Refresh reads the form again.
  Frame->SortOnColumn(0);
  // A refresh loads the rows anew but keeps the chosen sort, so the row without a component is
  // still first.
  Frame->RefreshAction()->Execute();
  EXPECT_EQ(Frame->EventList().Count(), 6);
  EXPECT_EQ(Keys().first(), QStringLiteral("UnusedHandler//"));
}

TEST_F(EventInfoFrameTest, DesktopValuesRoundTrip) {
  OpenMainForm();
  MakeFrame();
  Frame->show();
  // Sets the viewport itself, because the saved column widths are measured against its width and
  // not against the frame's.
  Frame->ListView()->View()->viewport()->resize(400, 150);
  Frame->SortOnColumn(1);
  // The second call on the same column is what makes the sort descending, so both saved values
  // differ from the defaults.
  Frame->SortOnColumn(1);
  TMemIniFile Desktop(QString{});
  const QString Section = QStringLiteral("KyxEventHandlerView");
  Frame->SaveWindowState(Desktop, Section);
  EXPECT_EQ(Desktop.ReadInteger(Section, QStringLiteral("SortColumn"), -1), 1);
  EXPECT_TRUE(Desktop.ReadBool(Section, QStringLiteral("Descending"), false));
  const int Width = Frame->ListView()->View()->viewport()->width();
  ASSERT_GT(Width, 0);
  const int Column0 = Frame->ListView()->Columns()[0]->Width();
  // The width is stored as a share of the viewport in ten-thousandths, and adding half the divisor
  // rounds to the nearest. A column of 200 in a viewport of 300 gives (2000000 + 150) / 300 =
  // 6667, where plain division would give 6666.
  EXPECT_EQ(Desktop.ReadInteger(Section, QStringLiteral("Column_0"), -1), (Column0 * 10000 + Width / 2) / Width);

  // A new frame takes the values back.
  MakeFrame();
  Frame->show();
  // The same viewport width as at saving, so that the stored share leads back to the same pixel
  // width.
  Frame->ListView()->View()->viewport()->resize(Width, 150);
  // Gives the column another width first, so that the check below shows the load has set it.
  Frame->ListView()->Columns()[0]->SetWidth(40);
  Frame->LoadWindowState(Desktop, Section);
  EXPECT_EQ(Frame->SortColumn(), 1);
  EXPECT_TRUE(Frame->Descending());
  // One pixel of tolerance, since the width is rounded once into a share and again back into
  // pixels.
  EXPECT_NEAR(Frame->ListView()->Columns()[0]->Width(), Column0, 1);
  EXPECT_EQ(Keys().first(), QStringLiteral("ButtonClick/MainForm.Panel1/OnDblClick"));
  // Missing values keep the current ones.
  TMemIniFile Empty(QString{});
  Frame->LoadWindowState(Empty, Section);
  EXPECT_EQ(Frame->SortColumn(), 1);
  EXPECT_TRUE(Frame->Descending());
}

TEST_F(EventInfoFrameTest, AZeroClientWidthKeepsPlainWidths) {
  OpenMainForm();
  MakeFrame();
  // With a viewport width of 0 there is nothing to take a share of. Widths are then written and
  // read as plain pixels: 123 is stored as 123, and a stored 99 is set as 99.
  Frame->ListView()->View()->viewport()->resize(0, 0);
  ASSERT_EQ(Frame->ListView()->View()->viewport()->width(), 0);
  Frame->ListView()->Columns()[1]->SetWidth(123);
  TMemIniFile Desktop(QString{});
  Frame->SaveWindowState(Desktop, QStringLiteral("S"));
  EXPECT_EQ(Desktop.ReadInteger(QStringLiteral("S"), QStringLiteral("Column_1"), -1), 123);
  Desktop.WriteInteger(QStringLiteral("S"), QStringLiteral("Column_1"), 99);
  Frame->LoadWindowState(Desktop, QStringLiteral("S"));
  EXPECT_EQ(Frame->ListView()->Columns()[1]->Width(), 99);
}

TEST_F(EventInfoFrameTest, ATopModuleChangeReloadsWhileHidden) {
  OpenMainForm();
  MakeFrame();
  ASSERT_FALSE(Frame->isVisible());
  ASSERT_EQ(Frame->EventList().Count(), 6);
  // Opens another unit without making a new frame, so the new rows can come just from the frame
  // following the top module, even though it is not visible.
  OpenUnit(QStringLiteral("LazMain.pas"), QStringLiteral("LazMain.lfm"));
  EXPECT_EQ(Frame->StatusLbl()->text(), QStringLiteral("Designer class: TLazForm in LazMain.pas"));
  EXPECT_EQ(Frame->EventList().Count(), 3);
  OpenUnit(QStringLiteral("NoForm.pas"));
  EXPECT_EQ(Frame->StatusLbl()->text(), QStringLiteral("No designer module or no designer information available"));
  // The rows of the Lazarus form must go as well; a changed status alone would leave handlers of a
  // module that is no longer on top.
  EXPECT_EQ(Frame->ListView()->Items().Count(), 0);
}

TEST_F(EventInfoFrameTest, EnteringTheListCatchesUpWithTheEditorText) {
  OpenMainForm();
  MakeFrame();
  ASSERT_EQ(RowOf(QStringLiteral("Extra")), -1);
  // A published method typed into the class, not parsed yet.
  const QByteArray Text = FixtureBytes(QStringLiteral("MainFrm.pas"));
  {
    const auto Writer = View()->Buffer()->CreateUndoableWriter();
    // The offset is a byte position in the fixture, which equals the buffer's text as nothing has
    // been edited so far. With its four leading spaces the search finds the declaration in the
    // class, so the new method lands among the published ones.
    Writer->CopyTo(std::int32_t(Text.indexOf("    procedure UnusedHandler")));
    Writer->Insert("    procedure Extra(Sender: TObject);\r\n");
  }
  // The change notice the IDE gives the cache; the parse waits.
  {
    TModuleInfo* Info = Cache()->ReferToModuleInfo(MainFile);
    ASSERT_NE(Info, nullptr);
    TModuleCacheLock Lock(Cache());
    Info->MarkDelayModified();
  }
  QApplication::processEvents();
  // Shows that the edit and its notice alone add no row. Without this check the test could not
  // tell whether entering the list did the work.
  ASSERT_EQ(RowOf(QStringLiteral("Extra")), -1);
  Frame->ListView()->DoEnter();
  // The parsed unit's change notice is queued.
  QApplication::processEvents();
  // The six rows of the fixture and the new method. No component uses it, so it is listed with an
  // empty component, like UnusedHandler.
  EXPECT_EQ(Frame->EventList().Count(), 7);
  ASSERT_GE(RowOf(QStringLiteral("Extra")), 0);
  EXPECT_TRUE(Frame->EventList().Infos(RowOf(QStringLiteral("Extra")))->Comp.isEmpty());
}

// A narrow column never cuts a component or event name: loading widens the two columns to their
// longest entry (within a third of the list), and never narrows one the user widened.
TEST_F(EventInfoFrameTest, TheComponentAndEventColumnsHoldTheirLongestEntry) {
  OpenMainForm();
  Dock = std::make_unique<QWidget>();
  Dock->resize(900, 240);
  MakeFrame(Dock.get());
  Frame->resize(900, 240);
  Dock->show();
  TListView* List = Frame->ListView();
  // Makes both columns too narrow for the names, so the load has to widen them.
  List->Columns()[0]->SetWidth(30);
  List->Columns()[1]->SetWidth(30);
  Frame->LoadEvents();
  QApplication::processEvents();
  const QFontMetrics Metrics(List->font());
  ASSERT_GT(List->Items().Count(), 0);
  for (int I = 0; I < List->Items().Count(); ++I) {
    TListItem* Item = List->Items().Item(I);
    SCOPED_TRACE(Item->Caption().toStdString());
    // The first column must have 20 pixels to spare beyond its text, while the event column is
    // held just to the width of the text.
    EXPECT_GE(List->Columns()[0]->Width(), Metrics.horizontalAdvance(Item->Caption()) + 20);
    EXPECT_GE(List->Columns()[1]->Width(), Metrics.horizontalAdvance(Item->SubItems()[0]));
  }
  // 280 stays under a third of the 900 pixel list, which is 300, so the limit gives no reason to
  // shrink it and any change would be the load narrowing the column.
  List->Columns()[1]->SetWidth(280);
  Frame->LoadEvents();
  EXPECT_EQ(List->Columns()[1]->Width(), 280) << "a wider column stays";
  Frame.reset();
}

TEST_F(EventInfoFrameTest, Screenshot) {
  // In its dock form, sorted on the handler, with the rows of the handler at the cursor marked.
  TJarnexImagesDM Images(nullptr);
  OpenMainForm();
  // Placed before the frame is made so that the picture shows the three ButtonClick rows marked.
  PutCursor(LineOf(QStringLiteral("  Helper;")));
  Dock = std::make_unique<QWidget>();
  Dock->resize(520, 240);
  MakeFrame(Dock.get());
  Frame->resize(520, 240);
  Dock->show();
  QApplication::processEvents();
  ASSERT_EQ(SelectedRows(), (QList<int>{0, 1, 2}));
  ASSERT_NE(Frame->ListView()->SmallImages(), nullptr);
  EXPECT_FALSE(SaveScreenshot(Frame.get(), QStringLiteral("TEventInfoFrame")).isEmpty());
  // The images are a local of this test and go when it returns, before TearDown runs. The frame's
  // list uses them, so the frame has to go first.
  Frame.reset();
}

}  // namespace
}  // namespace kyx::test
