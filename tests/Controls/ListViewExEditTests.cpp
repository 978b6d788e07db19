// The extended list view's label editing: the guard against an edit on the focusing click,
// the keys of a running edit, and the edit notifications.
#include "ListViewTestSupport.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QKeySequence>

using namespace kyx;
using namespace kyx::test;

namespace {

// Runs the list view in a real dialog and checks when a click may open the label editor, who gets
// the keys while it is open, and which events arrive and when. A guard state decides about edits
// by mouse: a click that also brings the focus is refused, while an edit asked for by code passes
// it. Some notifications and the closing of the editor come through the event loop, so many checks
// wait for their result instead of reading it at once. The later tests cover the other events:
// double clicks, window creation, scrolling, focus loss, tips and exceptions raised in handlers.
TEST(TListViewExLabelEdit, Guard) {
  struct Case {
    const char* Name;
    bool Preselected;  // the clicked item is selected before the list has the focus
    bool FocusByCode;  // the list gets the focus from code before the click
    bool Force;        // ForceAllowEdit before the click
    bool EditsOnFirstClick;
  };
  const Case cases[] = {
      {"unselected item of an unfocused list", false, false, false, false},
      {"selected item of an unfocused list", true, false, false, false},
      {"selected item, list focused by code", true, true, false, false},
      {"selected item, list focused by code, ForceAllowEdit", true, true, true, true},
  };
  // A short edit delay keeps the table quick.
  const TShortEditDelay shortDelay;
  // Each case runs in both view styles with a fresh dialog, so no guard state or selection carries
  // over to the next.
  for (TViewStyle style : {vsReport, vsList}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(style == vsReport ? "report" : "list flow");
      TListDialog d;
      d.List->SetViewStyle(style);
      ASSERT_TRUE(d.Show());
      if (c.Preselected) d.List->Items()[2]->SetSelected(true);
      if (c.FocusByCode) {
        // Focusing from code leaves the guard in ieEntered, and the next click on the selected
        // item still does not edit. Only ForceAllowEdit in the last case lifts that.
        d.List->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(d.List->ItemEditState(), ieEntered);
      }
      if (c.Force) d.List->ForceAllowEdit();
      d.Click(2);
      EXPECT_TRUE(d.List->View()->hasFocus()) << "the click focuses the list";
      EXPECT_TRUE(d.List->Items()[2]->Selected());
      // An edit by mouse starts after a delay. Checking right after the click would read "not
      // editing" even where the editor is about to open.
      TListDialog::WaitPastEditDelay();
      EXPECT_EQ(d.List->IsEditing(), c.EditsOnFirstClick);
      if (!c.EditsOnFirstClick) {
        // The first click has used up the refusal and left the item selected in a focused list, so
        // this one has to open the editor, with the item's caption in it.
        d.Click(2);
        QTRY_VERIFY_WITH_TIMEOUT(d.List->IsEditing(), 3000);
        EXPECT_EQ(d.List->EditorWidget()->text(), QStringLiteral("Item2")) << "the second click edits";
      }
    }
  }
}

TEST(TListViewExLabelEdit, EditAskedForByCodeAlwaysEdits) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  d.Click(1);  // the focusing click leaves the guard refusing the next edit
  EXPECT_EQ(d.List->ItemEditState(), ieIgnore);
  // EditCaption does not ask the guard: it opens the editor out of ieIgnore and leaves the state
  // at ieOK.
  EXPECT_TRUE(d.List->Items()[3]->EditCaption());
  EXPECT_EQ(d.List->EditorWidget()->text(), QStringLiteral("Item3"));
  EXPECT_EQ(d.List->ItemEditState(), ieOK);
}

TEST(TListViewExLabelEdit, ControlEditStateOffAllowsTheFocusingClick) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  // With the guard off, the same setup as the table's "selected item of an unfocused list", which
  // is refused there, edits on the first click.
  d.List->SetControlEditState(false);
  d.List->Items()[2]->SetSelected(true);
  d.Click(2);
  QTRY_VERIFY_WITH_TIMEOUT(d.List->IsEditing(), 3000);
}

TEST(TListViewExLabelEdit, ReadOnlyListEditsOnlyFromCode) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  d.List->SetReadOnly(true);
  // The first click only focuses and selects; the second would edit in a writable list. Both are
  // needed to show that it is the read-only setting that stops the edit.
  d.Click(2);
  d.Click(2);
  TListDialog::WaitPastEditDelay();
  EXPECT_FALSE(d.List->IsEditing());
  EXPECT_TRUE(d.List->Items()[2]->EditCaption());
}

TEST(TListViewExLabelEdit, EscapeCancelsAndKeepsTheDialogOpen) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  int cancels = 0, edits = 0;
  d.List->OnCancelEdit = [&](TObject*) { ++cancels; };
  d.List->OnEdited = [&](TObject*, TListItem*, QString&) { ++edits; };
  ASSERT_TRUE(d.List->Items()[1]->EditCaption());
  QLineEdit* editor = d.List->EditorWidget();
  // A changed text gives the cancel something to discard; otherwise the caption would be "Item1"
  // either way.
  editor->setText(QStringLiteral("Changed"));
  QTest::keyClick(editor, Qt::Key_Escape);
  // The editor may close after the key event has returned, so the test keeps the event loop
  // running until it is gone.
  QTRY_VERIFY(!d.List->IsEditing());
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(edits, 0);
  EXPECT_EQ(d.List->Items()[1]->Caption(), QStringLiteral("Item1"));
  EXPECT_TRUE(d.Dialog->isVisible()) << "Escape reached the editor, not the dialog";
  EXPECT_EQ(d.Dialog->result(), 0);

  // Without an edit the list keeps no Escape: it reaches the dialog, which closes.
  d.List->setFocus();
  QTest::keyClick(d.List->View(), Qt::Key_Escape);
  EXPECT_FALSE(d.Dialog->isVisible());
}

TEST(TListViewExLabelEdit, ReturnCommitsWithoutTheDefaultButton) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  int cancels = 0;
  QStringList edited;
  d.List->OnCancelEdit = [&](TObject*) { ++cancels; };
  // Item still has the old caption while S holds the typed text. S is a reference whose final
  // value becomes the caption: "Renamed" is logged and then stored as "RENAMED".
  d.List->OnEdited = [&](TObject*, TListItem* Item, QString& S) {
    edited << Item->Caption() + QStringLiteral("->") + S;
    S = S.toUpper();  // the handler may change the new caption
  };
  ASSERT_TRUE(d.List->Items()[1]->EditCaption());
  QLineEdit* editor = d.List->EditorWidget();
  editor->setText(QStringLiteral("Renamed"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_VERIFY(!d.List->IsEditing());
  EXPECT_EQ(edited, QStringList{QStringLiteral("Item1->Renamed")});
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(d.List->Items()[1]->Caption(), QStringLiteral("RENAMED"));
  EXPECT_EQ(d.OkClicks, 0) << "the dialog's default button did not fire";
  EXPECT_TRUE(d.Dialog->isVisible());
}

TEST(TListViewExLabelEdit, RowsChangingUnderARunningEdit) {
  QStringList edited;
  int cancels = 0;
  TListDialog d;  // after the counters: closing the dialog commits a running edit
  ASSERT_TRUE(d.Show());
  d.List->OnEdited = [&](TObject*, TListItem* Item, QString& S) { edited << Item->Caption() + QStringLiteral("->") + S; };
  d.List->OnCancelEdit = [&](TObject*) { ++cancels; };
  // A row inserted above the edited one: the commit still goes to the edited item.
  ASSERT_TRUE(d.List->Items()[2]->EditCaption());
  // The inserted row moves the edited one from index 2 to 3. The edit belongs to the item and not
  // to the index, so "two" must land in row 3.
  d.List->Items().Insert(0)->SetCaption(QStringLiteral("new"));
  ASSERT_TRUE(d.List->IsEditing());
  d.List->EditorWidget()->setText(QStringLiteral("two"));
  QTest::keyClick(d.List->EditorWidget(), Qt::Key_Return);
  QTRY_VERIFY(!d.List->IsEditing());
  EXPECT_EQ(edited, QStringList{QStringLiteral("Item2->two")});
  EXPECT_EQ(d.List->Items()[3]->Caption(), QStringLiteral("two"));
  // The edited row deleted: the editor goes without an event.
  ASSERT_TRUE(d.List->Items()[1]->EditCaption());
  // Deleting the row is neither a commit nor a cancel: cancels stays 0 and edited keeps its single
  // entry from before. The row that moves up to index 1 can then be edited normally.
  d.List->Items().Delete(1);
  QTRY_VERIFY(!d.List->IsEditing());
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(edited.size(), 1);
  EXPECT_TRUE(d.List->Items()[1]->EditCaption()) << "a later edit works";
}

TEST(TListViewExLabelEdit, StartAndChangeEditText) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  QStringList events;
  d.List->OnStartLabelEdit = [&](TObject*) { events << QStringLiteral("start"); };
  // Text comes in as the caption and goes into the editor as the handler leaves it, so "Item2" is
  // logged while the editor shows "procedure Item2".
  d.List->OnChangeEditText = [&](TListView*, TListItem* Item, QString& Text) {
    events << QStringLiteral("change ") + Text;
    Text = QStringLiteral("procedure ") + Item->Caption();
  };
  d.List->Items()[2]->SetFocused(true);
  ASSERT_TRUE(d.List->Items()[2]->EditCaption());
  // Checked before the event loop runs again, which is what shows that EditCaption returns ahead
  // of both events.
  EXPECT_TRUE(events.isEmpty()) << "both come once the editor is open (a queued call)";
  QTRY_COMPARE(events, (QStringList{QStringLiteral("start"), QStringLiteral("change Item2")}));
  EXPECT_EQ(d.List->EditorWidget()->text(), QStringLiteral("procedure Item2"));
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TListViewEx-editing"));
}

// Keys of a running edit reach the editor even when the form has an action with that key;
// outside an edit only Escape stays with the list.
TEST(TListViewExLabelEdit, KeysAgainstFormShortcuts) {
  struct Case {
    const char* Name;
    QKeyCombination Key;
    bool Editing;
    bool ActionFires;
  };
  // While editing, only the listed editing keys with exactly their modifiers are held back from
  // the form. One Shift too many, or a key such as F5, still fires the action. Outside an edit the
  // same Insert and Delete belong to the form.
  const Case cases[] = {
      {"Ctrl+C", Qt::ControlModifier | Qt::Key_C, true, false},
      {"Ctrl+V", Qt::ControlModifier | Qt::Key_V, true, false},
      {"Ctrl+X", Qt::ControlModifier | Qt::Key_X, true, false},
      {"Insert", QKeyCombination(Qt::Key_Insert), true, false},
      {"Delete", QKeyCombination(Qt::Key_Delete), true, false},
      {"Backspace", QKeyCombination(Qt::Key_Backspace), true, false},
      {"Ctrl+Shift+C is not exactly Ctrl", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_C, true, true},
      {"F5 is no editing key", QKeyCombination(Qt::Key_F5), true, true},
      {"Escape in the list is the form's", QKeyCombination(Qt::Key_Escape), false, true},
      {"Insert in the list", QKeyCombination(Qt::Key_Insert), false, true},
      {"Delete in the list", QKeyCombination(Qt::Key_Delete), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TListDialog d;
    ASSERT_TRUE(d.Show());
    int fired = 0;
    // Qt offers a key to the focused widget before it looks for a matching shortcut, so the action
    // stays quiet only if the editor claims the key at that point.
    d.AddAction(c.Key, fired);
    QWidget* target = d.List->View();
    if (c.Editing) {
      ASSERT_TRUE(d.List->Items()[0]->EditCaption());
      target = d.List->EditorWidget();
    }
    target->setFocus();
    QTest::keyClick(target, c.Key.key(), c.Key.keyboardModifiers());
    EXPECT_EQ(fired, c.ActionFires ? 1 : 0);
    // In the Escape case the form's action takes the key, so it does not go on to close the
    // dialog.
    EXPECT_TRUE(d.Dialog->isVisible());
  }
}

TEST(TListViewExLabelEdit, CtrlCCopiesTheEditorSelection) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  int fired = 0;
  d.AddAction(Qt::ControlModifier | Qt::Key_C, fired);
  // A known other text on the clipboard makes sure that the "Item" found later comes from this
  // copy.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  ASSERT_TRUE(d.List->Items()[3]->EditCaption());
  QLineEdit* editor = d.List->EditorWidget();
  editor->setFocus();
  // Four characters of "Item3" are selected, so the copy must give "Item" and not the whole text.
  editor->setSelection(0, 4);
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Item"));
  EXPECT_EQ(fired, 0);
  // Without a running edit the form's action has the key.
  QTest::keyClick(editor, Qt::Key_Escape);
  QTRY_VERIFY(!d.List->IsEditing());
  QTest::keyClick(d.List->View(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(fired, 1);
}

TEST(TListViewExLabelEdit, IsControlKey) {
  TListViewEx list;
  struct Case {
    QKeyCombination Key;
    bool Editing;
    bool Expected;
  };
  // The same key gives false without an edit and true with one. Ctrl+Alt+V, Ctrl+A and a plain C
  // are refused even while editing, so the modifiers must match exactly and not every usual
  // editing shortcut is included.
  const Case cases[] = {
      {QKeyCombination(Qt::Key_Escape), false, false},  {QKeyCombination(Qt::Key_Escape), true, true},
      {QKeyCombination(Qt::Key_Return), false, false},  {QKeyCombination(Qt::Key_Return), true, true},
      {QKeyCombination(Qt::Key_Delete), false, false},  {QKeyCombination(Qt::Key_Delete), true, true},
      {Qt::ControlModifier | Qt::Key_V, false, false},  {Qt::ControlModifier | Qt::Key_V, true, true},
      {Qt::ControlModifier | Qt::AltModifier | Qt::Key_V, true, false},
      {Qt::ControlModifier | Qt::Key_A, true, false},   {QKeyCombination(Qt::Key_C), true, false},
  };
  for (const Case& c : cases) {
    // The event is only built and handed to the check, never sent, so the list needs no window or
    // focus.
    QKeyEvent event(QEvent::KeyPress, c.Key.key(), c.Key.keyboardModifiers());
    EXPECT_EQ(list.IsControlKey(event, c.Editing), c.Expected)
        << QKeySequence(c.Key).toString().toStdString() << (c.Editing ? " editing" : "");
  }
}

TEST(TListViewExEvents, DblClickedComesAfterTheDoubleClick) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  QStringList events;
  d.List->OnDblClick = [&](TObject*) { events << QStringLiteral("DblClick"); };
  d.List->OnDblClicked = [&](TObject*) { events << QStringLiteral("DblClicked"); };
  QTest::mouseDClick(d.Viewport(), Qt::LeftButton, {}, d.RowCentre(1));
  // The second event is posted, so it must still be missing right after the click; the waiting
  // comparison below lets the event loop deliver it.
  EXPECT_EQ(events, QStringList{QStringLiteral("DblClick")}) << "queued";
  QTRY_COMPARE(events, (QStringList{QStringLiteral("DblClick"), QStringLiteral("DblClicked")}));
}

// A handler that raises while Qt calls the list (an event, the model, a queued call): the
// application's handler gets the exception and the list goes on.
TEST(TListViewExEvents, HandlerExceptionsGoToTheApplicationHandler) {
  QStringList caught;
  InitializeAppExceptions();
  const TExceptionEvent previous =
      SetApplicationExceptionHandler([&](const std::exception& E) { caught << ExceptionMessage(E); });
  {
    TListDialog d(0, 2);
    d.List->SetOwnerData(true);
    // With owner data the rows have no stored contents and are filled here on request. Row 1
    // always raises, while the others get "row".
    d.List->OnData = [](TObject*, TListItem* Item) {
      if (Item->Index() == 1) throw Exception(QStringLiteral("no row 1"));
      Item->SetCaption(QStringLiteral("row"));
    };
    d.List->Items().SetCount(3);
    d.List->OnDblClicked = [](TObject*) { throw Exception(QStringLiteral("double")); };
    ASSERT_TRUE(d.Show());
    // Painting into a pixmap makes the view ask for its visible rows, including row 1, without
    // waiting for a paint event.
    d.List->View()->viewport()->grab();
    EXPECT_TRUE(caught.contains(QStringLiteral("no row 1")));
    EXPECT_EQ(d.List->View()->model()->index(0, 0).data().toString(), QStringLiteral("row"));
    QTest::mouseDClick(d.Viewport(), Qt::LeftButton, {}, d.RowCentre(2));
    QTRY_VERIFY(caught.contains(QStringLiteral("double")));
    EXPECT_THROW(d.List->Items().Item(1), Exception) << "code that asks itself gets the exception";
    EXPECT_THROW(d.List->Items().Item(1), Exception) << "and again: the half-filled item is not kept";
  }
  // The dialog is already gone here, so anything raised while it closed still went to the handler
  // above. The earlier handler has to come back before the test ends because the lambda refers to
  // the local list.
  SetApplicationExceptionHandler(previous);
  FinalizeAppExceptions();
}

TEST(TListViewExEvents, CreateAndDestroyWindow) {
  QStringList events;
  auto* list = new TListViewEx;
  list->OnCreateWnd = [&](TObject*) { events << QStringLiteral("create"); };
  list->OnDestroyWnd = [&](TObject*) { events << QStringLiteral("destroy"); };
  list->OnKillFocus = [&](TObject*) { events << QStringLiteral("killfocus"); };
  list->OnSelectItem = [&](TObject*, TListItem*, bool) { events << QStringLiteral("select"); };
  list->Items().Add()->SetCaption(QStringLiteral("a"));
  EXPECT_TRUE(events.isEmpty());
  // Adding an item did not create the window; the first Init does. The second Init and the show
  // that follows must not report it again.
  list->Init();
  list->Init();
  list->show();
  EXPECT_EQ(events, QStringList{QStringLiteral("create")}) << "once";
  list->Items()[0]->SetSelected(true);
  // Drops the event of the selection just made. The deletion then happens with a selected item, so
  // a late select or focus event would show up next to "destroy".
  events.clear();
  delete list;
  EXPECT_EQ(events, QStringList{QStringLiteral("destroy")}) << "no events once destruction began";

  // A list shown without Init creates its window then.
  events.clear();
  auto* shown = new TListViewEx;
  shown->OnCreateWnd = [&](TObject*) { events << QStringLiteral("create"); };
  shown->show();
  EXPECT_EQ(events, QStringList{QStringLiteral("create")});
  delete shown;
}

TEST(TListViewExEvents, ScrollAndKillFocus) {
  TListDialog d(200);
  ASSERT_TRUE(d.Show());
  QList<int> vscroll, hscroll;
  int killed = 0;
  d.List->OnVScroll = [&](QWidget* Sender, TWMScroll& Msg) {
    EXPECT_EQ(Sender, d.List);
    vscroll << Msg.Pos;
  };
  d.List->OnHScroll = [&](QWidget*, TWMScroll& Msg) { hscroll << Msg.Pos; };
  d.List->OnKillFocus = [&](TObject*) { ++killed; };
  // A column wider than the dialog gives the list something to scroll sideways, as the 200 rows do
  // vertically. The events are handled first so that the scroll ranges are up to date before
  // Scroll is called.
  d.List->Columns()[0]->SetWidth(600);
  QApplication::processEvents();
  // Each call moves along one axis only, so exactly one handler is called each time, with the new
  // position.
  d.List->Scroll(0, 40);
  d.List->Scroll(25, 0);
  EXPECT_EQ(vscroll, QList<int>{40});
  EXPECT_EQ(hscroll, QList<int>{25});
  d.List->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(killed, 0);
  ASSERT_TRUE(d.List->Items()[12]->EditCaption());
  EXPECT_EQ(killed, 0) << "the focus moving into the label editor stays in the control";
  // Only now does the focus leave the control as a whole, so the count goes from 0 to 1 although
  // the label editor had the focus in between.
  d.Other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(killed, 1);
}

TEST(TListViewExEvents, ItemTips) {
  TListDialog d;
  ASSERT_TRUE(d.Show());
  QStringList asked;
  // The tip starts as the item's caption, and the handler may extend it to any length.
  d.List->OnInfoTip = [&](TObject*, TListItem*, QString& Tip) {
    asked << Tip;
    Tip += QStringLiteral(" - a very long tip that no buffer cuts off ") + QString(300, QLatin1Char('x'));
  };
  QWidget* viewport = d.Viewport();
  const QPoint inside = d.RowCentre(2);
  {
    // Sending the help event directly asks for the tip at once, with no hovering and no tip delay.
    QHelpEvent help(QEvent::ToolTip, inside, viewport->mapToGlobal(inside));
    QApplication::sendEvent(viewport, &help);
  }
  EXPECT_EQ(asked, QStringList{QStringLiteral("Item2")});
  d.List->SetInfoTipNeedsMouseInControl(true);
  {
    // The tip asked for while the mouse is already outside the client area.
    QHelpEvent help(QEvent::ToolTip, inside, viewport->mapToGlobal(QPoint(-30, -30)));
    QApplication::sendEvent(viewport, &help);
  }
  EXPECT_EQ(asked.size(), 1) << "no tip without the mouse in the control";
  {
    QHelpEvent help(QEvent::ToolTip, inside, viewport->mapToGlobal(inside));
    QApplication::sendEvent(viewport, &help);
  }
  EXPECT_EQ(asked.size(), 2);

  // With the control's own ShowHint the item tips give way to its hint and OnShowHint.
  QStringList hints;
  d.List->SetShowHint(true);
  d.List->SetHint(QStringLiteral("list hint"));
  d.List->OnShowHint = [&](QString& HintStr, bool& CanShow, THintInfo& Info) {
    hints << HintStr;
    EXPECT_EQ(Info.HintControl, d.List);
    // Refusing here keeps the hint off the screen; the handler having been called with "list hint"
    // is enough. The item tip must not be asked for as well, so asked stays at 2.
    CanShow = false;
  };
  QHelpEvent help(QEvent::ToolTip, inside, viewport->mapToGlobal(inside));
  QApplication::sendEvent(viewport, &help);
  EXPECT_EQ(hints, QStringList{QStringLiteral("list hint")});
  EXPECT_EQ(asked.size(), 2);
}

}  // namespace
