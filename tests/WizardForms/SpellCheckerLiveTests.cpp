// The spell checker on screen, offscreen: live underlines in a memo while the user types, the
// correction menu, checks of several controls in the check dialog (changes, ignores, undo, add,
// change all, cancel, one end message) and the options dialog.
#include "SpellCheckerTestSupport.h"

#include "Controls/KindBtns.h"
#include "World/MessageRecorder.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// The underlined (misspelled) ranges of a block.
QList<TSpellWordRange> Underlined(const QTextBlock& Block) {
  // The ranges come from the block layout's additional formats, not from the document's own
  // character formats, so what is measured is decoration laid over the text. Start and length
  // count from the beginning of the block. The wave style and the red colour must both match,
  // which keeps other layout formats out of the result.
  QList<TSpellWordRange> ranges;
  for (const QTextLayout::FormatRange& range : Block.layout()->formats())
    if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline && range.format.underlineColor() == Qt::red)
      ranges.append({range.start, range.length});
  return ranges;
}

// BlockNumber counts paragraphs from 0 and must name an existing block, since the layout of the
// block found is read without a check.
QList<TSpellWordRange> Underlined(const QPlainTextEdit& Edit, int BlockNumber = 0) {
  return Underlined(Edit.document()->findBlockByNumber(BlockNumber));
}

// The centre of character Pos of the edit, in viewport coordinates.
QPoint CharPoint(QPlainTextEdit& Edit, int Pos) {
  // A cursor at Pos stands before that character, so its rectangle is a thin bar at the
  // character's left edge. The 3 pixels to the right move the point off the boundary and into the
  // character, so that a hit test there finds the intended word.
  QTextCursor cursor(Edit.document());
  cursor.setPosition(Pos);
  return Edit.cursorRect(cursor).center() + QPoint(3, 0);
}

// Separators are left out so that callers can count entries and look at the last ones by position,
// wherever the menu draws its lines.
QStringList ActionTexts(const QMenu& Menu) {
  QStringList texts;
  for (QAction* action : Menu.actions())
    if (!action->isSeparator()) texts << action->text();
  return texts;
}

// Gives the first action whose text matches exactly, or null if there is none. The menu keeps
// ownership, so the pointer is good only as long as the menu lives.
QAction* ActionNamed(const QMenu& Menu, const QString& Text) {
  for (QAction* action : Menu.actions())
    if (action->text() == Text) return action;
  return nullptr;
}

// Records the observers' events as "<event> <control's object name> <control's text then>".
struct TEventLog {
  // Shared by the observers made through Observe, so the order of the lines also shows which
  // observer was told first.
  QStringList Lines;
  // QTextEdit and QPlainTextEdit don't derive from each other, so each needs its own cast. Another
  // kind of control gives an empty text.
  static QString TextOf(QWidget* Control) {
    if (auto* edit = qobject_cast<QLineEdit*>(Control)) return edit->text();
    if (auto* edit = qobject_cast<QTextEdit*>(Control)) return edit->toPlainText();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Control)) return edit->toPlainText();
    return QString();
  }
  // The handlers keep a pointer to this log and a copy of Name. The log must therefore stay alive
  // and in place for as long as the observer can still be told of an event.
  TSpellCheckerObserver* Observe(const QString& Name, QObject* Owner) {
    auto* observer = new TSpellCheckerObserver(Owner);
    // The text is read at the moment of the call, so a line with the old text proves that the
    // event came before the replacement.
    observer->OnBeforeChange = [this, Name](QWidget* Control) {
      Lines << QStringLiteral("%1 before-change %2 %3").arg(Name, Control->objectName(), TextOf(Control));
    };
    observer->OnBeginEdit = [this, Name](QWidget* Control) {
      Lines << QStringLiteral("%1 begin-edit %2 %3").arg(Name, Control->objectName(), TextOf(Control));
    };
    return observer;
  }
};

// Fixture for the tests of underlines, menu and check dialog. It runs on a plain
// TKvCustomSpellChecker, whereas the options tests below need TKyxSpellChecker and its stored
// configuration.
class SpellLiveTest : public SpellCheckerTest {
protected:
  void SetUp() override {
    // The base goes first because it selects the fixture's dictionary folder and removes the user
    // files. The checker must not be created before that is in place.
    SpellCheckerTest::SetUp();
    Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  }
  // A mouse click on a disabled button does nothing and the check would just go on waiting, so the
  // button's state is asserted first. A failed assertion leaves this function only: the calling
  // step carries on, and DriveCheck goes to its next step or cancels the check.
  static void Click(TKvSpellCheckDialog* Dialog, TSpellCheckAction Action) {
    QPushButton* button = Dialog->Button(Action);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

// --- live checking ---------------------------------------------------------------------------------

TEST_F(SpellLiveTest, AMisspelledWordIsUnderlinedOverExactlyItsCharactersWhileTheUserTypes) {
  QPlainTextEdit edit;
  const QString second = QStringLiteral("getValue do Doit");
  // Offsets are per block: "The quick " is 10 characters, so "brwn" is {10, 4}. In the second line
  // "getValue" passes as joined words, while "Doit" at 12 is expected to be marked.
  edit.setPlainText(QStringLiteral("The quick brwn fox\n") + second);
  edit.resize(360, 110);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  TKvCustomSpellChecker::AddSpellCheckerControl(&edit);
  // The underlines are looked at after a turn of the event loop, which lets work queued by the
  // registration run first.
  QCoreApplication::processEvents();
  EXPECT_EQ(Underlined(edit, 0), (QList<TSpellWordRange>{{10, 4}}));
  EXPECT_EQ(Underlined(edit, 1), (QList<TSpellWordRange>{{second.indexOf(QStringLiteral("Doit")), 4}}));
  // Typing a misspelled word at the end of the first line underlines it too.
  QTextCursor cursor(edit.document()->firstBlock());
  // A cursor made from a block stands at its start. Without this move the typed text would go in
  // front of "The" and shift the offsets expected below.
  cursor.movePosition(QTextCursor::EndOfBlock);
  edit.setTextCursor(cursor);
  edit.setFocus();
  QTest::keyClicks(&edit, QStringLiteral(" jumpz"));
  QCoreApplication::processEvents();
  // The first line was 18 characters long, so the typed space is character 18 and "jumpz" covers
  // 19 to 23. The earlier range has to survive the new check unchanged.
  EXPECT_EQ(Underlined(edit, 0), (QList<TSpellWordRange>{{10, 4}, {19, 5}}));
  SaveScreenshot(&edit, QStringLiteral("TKvCustomSpellChecker-live"));
  // No more underlines once the control is taken out.
  TKvCustomSpellChecker::RemoveSpellCheckerControl(&edit);
  // The appended paragraph becomes block 2. The expectations cover two things: the marks already
  // in block 0 are cleared, and new text is no longer checked.
  edit.appendPlainText(QStringLiteral("zzz"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(Underlined(edit, 0).isEmpty());
  EXPECT_TRUE(Underlined(edit, 2).isEmpty());
}

// The control is read-only before it is registered, so this covers registration of such a control
// and not a later switch of the property.
TEST_F(SpellLiveTest, AReadOnlyControlGetsNoUnderlinesAndNoMenu) {
  QPlainTextEdit edit(QStringLiteral("brwn"));
  edit.setReadOnly(true);
  edit.resize(200, 60);
  edit.show();
  TKvCustomSpellChecker::AddSpellCheckerControl(&edit);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Underlined(edit).isEmpty());
  // The caller owns the menu that CreateCorrectionMenu returns, hence the unique_ptr, which also
  // frees a menu that should not have been there.
  EXPECT_EQ(std::unique_ptr<QMenu>(Spell().CreateCorrectionMenu(&edit, CharPoint(edit, 1))), nullptr);
}

TEST_F(SpellLiveTest, ACorrectionFromTheContextMenuReplacesOnlyThatWordAfterTellingTheObservers) {
  QObject owner;
  TEventLog log;
  // Two observers are registered to show that both hear of one change, in the order in which they
  // were added.
  log.Observe(QStringLiteral("first"), &owner);
  log.Observe(QStringLiteral("second"), &owner);
  QPlainTextEdit edit(QStringLiteral("brwn fox brwn"));
  edit.setObjectName(QStringLiteral("DocMemo"));
  edit.resize(300, 80);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  TKvCustomSpellChecker::AddSpellCheckerControl(&edit);
  QCoreApplication::processEvents();
  ASSERT_EQ(Underlined(edit), (QList<TSpellWordRange>{{0, 4}, {9, 4}}));

  QStringList menuTexts;
  bool clicked = false;
  // This must be queued before the event is sent. The menu is expected to run its own event loop
  // inside the event's handler, so the timer fires while the popup is open, and sendEvent comes
  // back after the popup has closed.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // With no popup the list of texts stays empty and the size assertion after the event fails, so
    // the miss is reported.
    if (!menu) return;
    menuTexts = ActionTexts(*menu);
    SaveScreenshot(menu, QStringLiteral("TKvCustomSpellChecker-menu"));
    if (QAction* brown = ActionNamed(*menu, QStringLiteral("brown"))) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(brown).center());
      clicked = true;
    }
    // If "brown" was not found, nothing has closed the menu yet. It has to be closed here, or the
    // handler that waits for it would keep sendEvent from returning.
    if (menu->isVisible()) menu->close();
  });
  // Character 1 lies inside the first "brwn". The event carries the same point twice, in viewport
  // and in screen coordinates, as a real right click would.
  const QPoint pos = CharPoint(edit, 1);
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, edit.viewport()->mapToGlobal(pos));
  QApplication::sendEvent(edit.viewport(), &event);

  // Three is one suggestion plus the two fixed entries. This is an assertion because the last two
  // entries are cut out by position right after it.
  ASSERT_GE(menuTexts.size(), 3);
  EXPECT_TRUE(menuTexts.contains(QStringLiteral("brown")));
  EXPECT_EQ(menuTexts.mid(menuTexts.size() - 2), (QStringList{"Add to dictionary", "Ignore all"}));
  EXPECT_TRUE(clicked);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("brown fox brwn"));
  // Both lines hold the text with "brwn" still in first place, so the observers were told before
  // the edit. No begin-edit line appears, as a correction from the menu is not a check in the
  // dialog.
  EXPECT_EQ(log.Lines, (QStringList{"first before-change DocMemo brwn fox brwn",
                                    "second before-change DocMemo brwn fox brwn"}));
  QCoreApplication::processEvents();
  // "brown" is one character longer than "brwn", so the second misspelling has moved from 9 to 10,
  // and the corrected word has lost its mark.
  EXPECT_EQ(Underlined(edit), (QList<TSpellWordRange>{{10, 4}}));
  // The chosen suggestion is learned.
  EXPECT_EQ(ReadAll(LearnedFile()), QByteArray("brown\n"));
}

// Two registered memos hold the same two misspellings in opposite order, so an action taken in one
// can be seen to take effect in the other.
TEST_F(SpellLiveTest, TheMenuAddsToTheDictionaryOrIgnoresTheWordEverywhere) {
  QPlainTextEdit memo(QStringLiteral("brwn zzz"));
  QPlainTextEdit other(QStringLiteral("zzz brwn"));
  for (QPlainTextEdit* edit : {&memo, &other}) {
    edit->resize(240, 60);
    edit->show();
    TKvCustomSpellChecker::AddSpellCheckerControl(edit);
  }
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  QCoreApplication::processEvents();
  // Only a misspelled word of a registered control has a menu.
  QPlainTextEdit unregistered(QStringLiteral("brwn"));
  unregistered.resize(240, 60);
  unregistered.show();
  EXPECT_EQ(std::unique_ptr<QMenu>(Spell().CreateCorrectionMenu(&unregistered, CharPoint(unregistered, 1))), nullptr);
  // The new text puts "fox" at 0, "brwn" at 4 and "zzz" at 9. Character 1 is therefore in a
  // correct word, and characters 5 and 10, used below, are in the two misspelled ones.
  memo.setPlainText(QStringLiteral("fox brwn zzz"));
  EXPECT_EQ(std::unique_ptr<QMenu>(Spell().CreateCorrectionMenu(&memo, CharPoint(memo, 1))), nullptr);

  std::unique_ptr<QMenu> menu(Spell().CreateCorrectionMenu(&memo, CharPoint(memo, 5)));
  ASSERT_NE(menu, nullptr);
  ActionNamed(*menu, QStringLiteral("Add to dictionary"))->trigger();
  EXPECT_EQ(ReadAll(CustomFile()), QByteArray("brwn\n"));
  // No events are processed after the trigger, so both memos must have been checked again by the
  // time it returns. "zzz" remains at 9 here and at 0 in the other memo.
  EXPECT_EQ(Underlined(memo), (QList<TSpellWordRange>{{9, 3}}));
  EXPECT_EQ(Underlined(other), (QList<TSpellWordRange>{{0, 3}}));

  menu.reset(Spell().CreateCorrectionMenu(&memo, CharPoint(memo, 10)));
  ASSERT_NE(menu, nullptr);
  // No suggestion: a disabled line says so.
  EXPECT_FALSE(ActionNamed(*menu, QStringLiteral("(no suggestions)"))->isEnabled());
  // The word is accepted in both memos but, unlike the added one, is not written to the custom
  // dictionary file, which still holds "brwn" alone.
  ActionNamed(*menu, QStringLiteral("Ignore all"))->trigger();
  EXPECT_TRUE(Underlined(memo).isEmpty());
  EXPECT_TRUE(Underlined(other).isEmpty());
  EXPECT_EQ(ReadAll(CustomFile()), QByteArray("brwn\n"));
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("fox brwn zzz"));
}

// --- checks in the dialog ------------------------------------------------------------------------------

// The documentation page's two controls in a window: the one-liner and the memo.
struct TDocPage {
  // Window owns the two edits and the layout as their parent, so the raw pointers below must not
  // be deleted and are good for as long as the page lives.
  QWidget Window;
  QLineEdit* OneLiner;
  QTextEdit* Memo;
  TDocPage(const QString& OneLinerText, const QString& MemoText) {
    OneLiner = new QLineEdit(OneLinerText, &Window);
    OneLiner->setObjectName(QStringLiteral("OneLinerEdit"));
    Memo = new QTextEdit(&Window);
    Memo->setObjectName(QStringLiteral("DocMemo"));
    Memo->setAcceptRichText(false);
    Memo->setPlainText(MemoText);
    auto* layout = new QVBoxLayout(&Window);
    layout->addWidget(OneLiner);
    layout->addWidget(Memo);
    Window.setGeometry(40, 40, 420, 220);
    Window.show();
  }
};

// The screen rectangle of the memo's line that holds Pos.
QRect MemoLineRect(QTextEdit& Memo, int Pos) {
  QTextCursor cursor(Memo.document());
  cursor.setPosition(Pos);
  // The cursor rectangle gives the line's top and height but is very narrow. It is widened to the
  // whole viewport and moved to screen coordinates, so that it can be compared with the dialog's
  // frame.
  QRect rect = Memo.cursorRect(cursor);
  rect.setLeft(0);
  rect.setRight(Memo.viewport()->width());
  return QRect(Memo.viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

TEST_F(SpellLiveTest, ASequenceChecksEachControlInTheDialogWithOneEndMessage) {
  TDocPage page(QStringLiteral("Helo fox"), QStringLiteral("The quik brown fox\nhello wrld"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.Window));
  QTextCursor start(page.Memo->document());
  // A position other than 0 makes the final check meaningful: a cursor merely reset to the start
  // would not pass for a restored one.
  start.setPosition(3);
  page.Memo->setTextCursor(start);
  TEventLog log;
  log.Observe(QStringLiteral("frame"), &page.Window);
  TMessageRecorder<TInfoDialogMessage> infos;
  // The check calls block until the run is over. The steps run meanwhile from DriveCheck's timer,
  // one for each time the dialog waits: "Helo", "quik" and "wrld".
  DriveCheck(
      [&] {
        // The start and stop calls join the two checks into one run. This is why a single end
        // message is expected and not one per control.
        Checker->StartSequenceCheck();
        Checker->CheckWinControl(page.OneLiner);
        Checker->CheckRichEdit(page.Memo);
        Checker->StopSequenceCheck();
      },
      {
          [&](TKvSpellCheckDialog* Dialog) {
            EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Check Spelling"));
            EXPECT_FALSE(Dialog->isModal());
            EXPECT_EQ(Dialog->Word(), QStringLiteral("Helo"));
            EXPECT_EQ(page.OneLiner->selectedText(), QStringLiteral("Helo"));
            EXPECT_TRUE(Dialog->SuggestionList()->findItems(QStringLiteral("Hello"), Qt::MatchExactly).size() == 1);
            EXPECT_FALSE(Dialog->Button(caUndo)->isEnabled());
            // The word red and bold in its line, the rest as it is.
            QTextCursor cursor(Dialog->ContextView()->document());
            // A cursor's charFormat describes the character before it. Position 2 thus reads the
            // "e" of "Helo", and position 7 reads the "o" of "fox".
            cursor.setPosition(2);
            EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::red));
            EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
            cursor.setPosition(7);
            EXPECT_NE(cursor.charFormat().foreground().color(), QColor(Qt::red));
            EXPECT_EQ(Dialog->ContextView()->toPlainText(), QStringLiteral("Helo fox"));
            SaveScreenshot(Dialog, QStringLiteral("TKvSpellCheckDialog-word"));
            // The replacement is typed in, so the step does not depend on which suggestion the
            // dialog has selected.
            Dialog->ChangeToEdit()->setText(QStringLiteral("Hello"));
            Click(Dialog, caChange);
          },
          [&](TKvSpellCheckDialog* Dialog) {
            EXPECT_EQ(Dialog->Word(), QStringLiteral("quik"));
            // The context is the paragraph of the word and not the whole memo, so "hello wrld"
            // must be absent.
            EXPECT_EQ(Dialog->ContextView()->toPlainText(), QStringLiteral("The quik brown fox"));
            EXPECT_EQ(page.Memo->textCursor().selectedText(), QStringLiteral("quik"));
            // The dialog keeps clear of the checked line.
            EXPECT_FALSE(Dialog->frameGeometry().intersects(MemoLineRect(*page.Memo, 4)));
            Click(Dialog, caIgnore);
          },
          [&](TKvSpellCheckDialog* Dialog) {
            EXPECT_EQ(Dialog->Word(), QStringLiteral("wrld"));
            // The first line and its line break take 19 characters and "hello " another 6, so
            // "wrld" begins at 25.
            EXPECT_FALSE(Dialog->frameGeometry().intersects(MemoLineRect(*page.Memo, 25)));
            Dialog->ChangeToEdit()->setText(QStringLiteral("world"));
            Click(Dialog, caChange);
          },
      });
  EXPECT_EQ(page.OneLiner->text(), QStringLiteral("Hello fox"));
  EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("The quik brown fox\nhello world"));
  EXPECT_EQ(infos.Texts(), QStringList{QStringLiteral("The spelling check is complete.")});
  // Each control reports begin-edit once, ahead of its changes, and before-change comes once per
  // replacement. The ignored "quik" leaves no line, and the last line still shows "wrld".
  EXPECT_EQ(log.Lines, (QStringList{"frame begin-edit OneLinerEdit Helo fox", "frame before-change OneLinerEdit Helo fox",
                                    "frame begin-edit DocMemo The quik brown fox\nhello wrld",
                                    "frame before-change DocMemo The quik brown fox\nhello wrld"}));
  // The memo's cursor is back where the check began; the dialog is gone.
  EXPECT_EQ(page.Memo->textCursor().position(), 3);
  EXPECT_FALSE(page.Memo->textCursor().hasSelection());
  EXPECT_EQ(Spell().CheckDialog(), nullptr);
  EXPECT_FALSE(Spell().IsChecking());
}

TEST_F(SpellLiveTest, ACancelEndsTheWholeRunWithoutTheEndMessage) {
  TDocPage page(QStringLiteral("Helo fox"), QStringLiteral("quik"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.Window));
  TMessageRecorder<TInfoDialogMessage> infos;
  // The traces in this test share one scope and pile up until it ends, so a late failure lists the
  // earlier stages too.
  SCOPED_TRACE("cancel in a sequence");
  // One step is given although "quik" waits in the memo. If the cancel ended just the first
  // control's check, the dialog would stop again and DriveCheck would report an extra stop.
  DriveCheck(
      [&] {
        Checker->StartSequenceCheck();
        Checker->CheckWinControl(page.OneLiner);
        Checker->CheckRichEdit(page.Memo);
        Checker->StopSequenceCheck();
      },
      {[&](TKvSpellCheckDialog* Dialog) { Click(Dialog, caCancel); }});
  EXPECT_TRUE(infos.Texts().isEmpty());
  EXPECT_EQ(page.OneLiner->text(), QStringLiteral("Helo fox"));
  EXPECT_EQ(Spell().CheckDialog(), nullptr);
  // Stopping the check from outside is a cancel too; a check alone is a run of its own.
  SCOPED_TRACE("stopped");
  // The stop is called from inside the waiting check, as the step runs in its event loop. The
  // check must then unwind and return by itself.
  DriveCheck([&] { Checker->CheckRichEdit(page.Memo); },
             {[&](TKvSpellCheckDialog*) { TKvCustomSpellChecker::StopSpellCheck(); }});
  EXPECT_TRUE(infos.Texts().isEmpty());
  // Closing the dialog's window cancels as well.
  SCOPED_TRACE("closed");
  DriveCheck([&] { Checker->CheckRichEdit(page.Memo); }, {[&](TKvSpellCheckDialog* Dialog) { Dialog->close(); }});
  EXPECT_TRUE(infos.Texts().isEmpty());
  EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("quik"));
  // So does the checked control's end.
  SCOPED_TRACE("control destroyed");
  // The window is the parent, but the step deletes the edit early. Qt then removes it from the
  // window's children, so it is not freed twice. The check has to return without using the control
  // again.
  auto* doomed = new QTextEdit(&page.Window);
  doomed->setPlainText(QStringLiteral("quik"));
  DriveCheck([&] { Checker->CheckRichEdit(doomed); }, {[&](TKvSpellCheckDialog*) { delete doomed; }});
  EXPECT_TRUE(infos.Texts().isEmpty());
  EXPECT_FALSE(Spell().IsChecking());
  // A run the user takes to its end ends with the message.
  SCOPED_TRACE("to its end");
  // "Helo" is still there because the first run was cancelled. Ignoring this one word reaches the
  // end of the text.
  DriveCheck([&] { Checker->CheckWinControl(page.OneLiner); },
             {[&](TKvSpellCheckDialog* Dialog) { Click(Dialog, caIgnore); }});
  // The recorder has been listening through all five runs, so a single entry also proves that the
  // four cancelled ones added nothing.
  EXPECT_EQ(infos.Texts(), QStringList{QStringLiteral("The spelling check is complete.")});
}

// Four stops are expected: "brwn" is changed, the undo at "zzz" leads back to "brwn", adding it
// leads to "zzz", and ignoring that one everywhere covers its second occurrence too. A fifth stop
// would fail in DriveCheck.
TEST_F(SpellLiveTest, UndoAddAndIgnoreAllInTheDialog) {
  TDocPage page(QString(), QStringLiteral("brwn zzz fox zzz"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.Window));
  DriveCheck([&] { Checker->CheckRichEdit(page.Memo); },
             {
                 [&](TKvSpellCheckDialog* Dialog) {
                   EXPECT_EQ(Dialog->Word(), QStringLiteral("brwn"));
                   // The change is made with the dialog's own proposal, so this value decides the
                   // text expected in the next step.
                   EXPECT_EQ(Dialog->ChangeTo(), QStringLiteral("brown"));
                   Click(Dialog, caChange);
                 },
                 [&](TKvSpellCheckDialog* Dialog) {
                   EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("brown zzz fox zzz"));
                   EXPECT_EQ(Dialog->Word(), QStringLiteral("zzz"));
                   Click(Dialog, caUndo);
                 },
                 [&](TKvSpellCheckDialog* Dialog) {
                   // Back at the changed word, with nothing more to undo.
                   EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("brwn zzz fox zzz"));
                   EXPECT_EQ(Dialog->Word(), QStringLiteral("brwn"));
                   EXPECT_FALSE(Dialog->Button(caUndo)->isEnabled());
                   Click(Dialog, caAdd);
                 },
                 [&](TKvSpellCheckDialog* Dialog) {
                   EXPECT_EQ(Dialog->Word(), QStringLiteral("zzz"));
                   Click(Dialog, caIgnoreAll);
                 },
             });
  // The undo took back the one replacement, and adding or ignoring a word leaves the text alone,
  // so the memo ends as it began.
  EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("brwn zzz fox zzz"));
  EXPECT_EQ(ReadAll(CustomFile()), QByteArray("brwn\n"));
  // Ignoring a word everywhere outlasts the run in the checker's memory, although the file above
  // shows that it was not saved there.
  EXPECT_TRUE(Spell().IsWordAccepted(QStringLiteral("zzz")));
}

// There are four "teh" in two controls but one stop for them. The three in the memo are replaced
// without asking, so the next stop is "brwn", and the choice must carry over from one control to
// the next within the sequence.
TEST_F(SpellLiveTest, ChangeAllChangesTheWordInTheRestOfTheRun) {
  TDocPage page(QStringLiteral("teh fox"), QStringLiteral("the fox teh teh\nteh brwn"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.Window));
  DriveCheck(
      [&] {
        Checker->StartSequenceCheck();
        Checker->CheckWinControl(page.OneLiner);
        Checker->CheckRichEdit(page.Memo);
        Checker->StopSequenceCheck();
      },
      {
          [&](TKvSpellCheckDialog* Dialog) {
            Dialog->ChangeToEdit()->setText(QStringLiteral("the"));
            Click(Dialog, caChangeAll);
          },
          [&](TKvSpellCheckDialog* Dialog) {
            EXPECT_EQ(Dialog->Word(), QStringLiteral("brwn"));
            Click(Dialog, caIgnore);
          },
      });
  EXPECT_EQ(page.OneLiner->text(), QStringLiteral("the fox"));
  EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("the fox the the\nthe brwn"));
}

TEST_F(SpellLiveTest, AnotherCheckWhileOneWaitsOnlyRaisesTheDialog) {
  TDocPage page(QStringLiteral("Helo"), QStringLiteral("quik"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.Window));
  DriveCheck([&] { Checker->CheckWinControl(page.OneLiner); },
             {[&](TKvSpellCheckDialog* Dialog) {
               // These calls run inside the step of a check that is still waiting. They must
               // return at once, without starting a second check inside the first, and the stop
               // call must not end the outer run. The dialog therefore still shows "Helo".
               Checker->StartSequenceCheck();
               Checker->CheckRichEdit(page.Memo);
               Checker->StopSequenceCheck();
               EXPECT_EQ(Dialog->Word(), QStringLiteral("Helo"));
               Click(Dialog, caIgnore);
             }});
  // The memo's "quik" was not queued for later either: DriveCheck has one step and would report a
  // further stop.
  EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("quik"));
  EXPECT_FALSE(Spell().IsChecking());
}

// --- the options dialog -------------------------------------------------------------------------------

class SpellOptionsTest : public SpellCheckerTest {
protected:
  void SetUp() override {
    SpellCheckerTest::SetUp();
    // This checker type has a configuration key, which these tests read back. The two words can be
    // added only now, because Spell() goes through Checker.
    Checker = TKvCustomSpellChecker::Create<TKyxSpellChecker>();
    Spell().AddToCustomDictionary(QStringLiteral("Kyx"));
    Spell().AddToCustomDictionary(QStringLiteral("Quillion"));
  }
  static QString Stored(const QString& Name) {
    TRegistry reg;
    return reg.OpenKeyReadOnly(TKyxSpellChecker::ConfigurationKey()) ? reg.ReadString(Name) : QStringLiteral("<none>");
  }
};

TEST_F(SpellOptionsTest, TheOptionsDialogSwitchesTheUserOptionAndEditsTheCustomDictionary) {
  // The first function opens the dialog and the second drives it. The result is checked afterwards
  // because the expectations inside count only if the dialog really came up.
  const bool shown = RunModal([] { TKvCustomSpellChecker::ShowSpellingOptions(); },
                              [&](QWidget* Window) {
                                auto* dialog = qobject_cast<TKvSpellOptionsDialog*>(Window);
                                ASSERT_NE(dialog, nullptr);
                                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Spelling Options"));
                                EXPECT_EQ(dialog->AllowConcatenatedCheck()->text(),
                                          QStringLiteral("Allow concatenated WordsLikeThis"));
                                EXPECT_TRUE(dialog->AllowConcatenatedCheck()->isChecked());
                                EXPECT_EQ(dialog->CustomWords(), (QStringList{"Kyx", "Quillion"}));
                                // The label shows the full path, which proves that the fixture's
                                // dictionary is in use.
                                EXPECT_EQ(dialog->DictionaryLabel()->text(),
                                          QStringLiteral("Main dictionary: en_US (%1)").arg(SpellingData("en_US.dic")));
                                // Nothing is selected and no new word is typed yet, so neither
                                // button has anything to act on.
                                EXPECT_FALSE(dialog->RemoveWordBtn()->isEnabled());
                                EXPECT_FALSE(dialog->AddWordBtn()->isEnabled());
                                QTest::mouseClick(dialog->AllowConcatenatedCheck(), Qt::LeftButton);
                                // Item 0 is "Kyx". Selecting it must enable the remove button,
                                // since a click on a disabled one would have no effect and the
                                // word list below would differ.
                                dialog->CustomWordList()->item(0)->setSelected(true);
                                QTest::mouseClick(dialog->RemoveWordBtn(), Qt::LeftButton);
                                QTest::keyClicks(dialog->NewWordEdit(), QStringLiteral("Zzyzx"));
                                QTest::mouseClick(dialog->AddWordBtn(), Qt::LeftButton);
                                EXPECT_EQ(dialog->CustomWords(), (QStringList{"Quillion", "Zzyzx"}));
                                QTest::mouseClick(dialog->OKBtn(), Qt::LeftButton);
                              },
                              QStringLiteral("TKyxSpellChecker-options"));
  EXPECT_TRUE(shown);
  // The concatenation option was the one set at the start, so switching it off leaves the empty
  // set.
  EXPECT_EQ(Spell().Options(), TKvSpellOptions());
  EXPECT_EQ(Stored(QStringLiteral("Options")), QStringLiteral("[]"));
  EXPECT_EQ(Stored(QStringLiteral("Dictionary")), QStringLiteral("en_US"));
  EXPECT_EQ(ReadAll(CustomFile()), QByteArray("Quillion\nZzyzx\n"));
  // "getValue" was accepted solely as joined words and fails once the option is off. The other two
  // words show that the running checker follows the edited dictionary without being created again.
  EXPECT_FALSE(Spell().IsWordAccepted(QStringLiteral("getValue")));
  EXPECT_FALSE(Spell().IsWordAccepted(QStringLiteral("Kyx")));
  EXPECT_TRUE(Spell().IsWordAccepted(QStringLiteral("Zzyzx")));
  // The stored option holds for the next checker.
  Checker.reset();
  Checker = TKvCustomSpellChecker::Create<TKyxSpellChecker>();
  EXPECT_EQ(Spell().Options(), TKvSpellOptions());
}

TEST_F(SpellOptionsTest, CancelChangesAndStoresNothing) {
  const bool shown = RunModal([] { TKvCustomSpellChecker::ShowSpellingOptions(); },
                              [&](QWidget* Window) {
                                auto* dialog = qobject_cast<TKvSpellOptionsDialog*>(Window);
                                ASSERT_NE(dialog, nullptr);
                                // The option and the word list are both changed before the cancel,
                                // so each would show up below if it had been applied early.
                                QTest::mouseClick(dialog->AllowConcatenatedCheck(), Qt::LeftButton);
                                dialog->CustomWordList()->item(0)->setSelected(true);
                                QTest::mouseClick(dialog->RemoveWordBtn(), Qt::LeftButton);
                                QTest::mouseClick(dialog->CancelBtn(), Qt::LeftButton);
                              });
  EXPECT_TRUE(shown);
  EXPECT_EQ(Spell().Options(), TKvSpellOptions{soAllowConcatenated});
  // The key does not exist at all, so neither creating the checker nor opening the dialog writes
  // the configuration.
  EXPECT_EQ(Stored(QStringLiteral("Options")), QStringLiteral("<none>"));
  // Both words are still in the file and, as the next line shows, in the running checker, so the
  // removal stayed within the dialog.
  EXPECT_EQ(ReadAll(CustomFile()), QByteArray("Kyx\nQuillion\n"));
  EXPECT_TRUE(Spell().IsWordAccepted(QStringLiteral("Kyx")));
}

}  // namespace
}  // namespace kyx::test
