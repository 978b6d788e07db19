// The live documentation pane against the stand-in IDE: a unit open in a host buffer, the
// top-module and current-entity trackers running. It follows the cursor, starts editing on a
// typed letter, stays on the edited entity, saves the comment into the buffer as one undo step,
// refuses to save into another module or a vanished entity, keeps a comment changed meanwhile
// (a change of any character, Cyrillic text included) and shows nothing for nested routines.
#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Controls/RichEditEx.h"
#include "Editing/EditingHooks.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Doc/Kyx.LiveDoc.Frame.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/IDEServices.h"
#include "Platform/Vcl/ActnList.h"
#include "WizardForms/KvSpellCheckers.h"
#include "Wizards/SurroundHandler.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "support/gui/GuiTestSupport.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace kyx::test {
namespace {

// The unit of the tests; lines are 1-based edit lines.
const QStringList LiveDocUnit = {
    "unit LiveDoc;",                    // 1
    "",                                 // 2
    "interface",                        // 3
    "",                                 // 4
    "type",                             // 5
    "  TShape = class",                 // 6
    "  public",                         // 7
    "    /// Draws the shape.",         // 8
    "    procedure Draw;",              // 9
    "    /// Moves the shape.",         // 10
    "    procedure Move(DX: Integer);", // 11
    "    /// Рисует фигуру.",           // 12
    "    procedure Paint;",             // 13
    "  end;",                           // 14
    "",                                 // 15
    "implementation",                   // 16
    "",                                 // 17
    "procedure TShape.Draw;",           // 18
    "",                                 // 19
    "  procedure Inner;",               // 20
    "  begin",                          // 21
    "  end;",                           // 22
    "",                                 // 23
    "begin",                            // 24
    "  Inner;",                         // 25
    "end;",                             // 26
    "",                                 // 27
    "procedure TShape.Move(DX: Integer);", // 28
    "begin",                            // 29
    "end;",                             // 30
    "",                                 // 31
    "procedure TShape.Paint;",          // 32
    "begin",                            // 33
    "end;",                             // 34
    "",                                 // 35
    "end."};                            // 36

// Edit lines count from 1 while LiveDocUnit counts from 0, so LiveDocUnit[DrawLine - 1] is Draw's
// declaration and LiveDocUnit[DrawLine - 2], element 7, is the documentation line above it.
constexpr int DrawLine = 9;
constexpr int MoveLine = 11;
constexpr int PaintLine = 13;
constexpr int InnerLine = 20;

// The fixture joins three parties: the host buffer, the trackers that report where the cursor
// stands, and a frame that shows what they report. Tests move the cursor or type, then compare the
// frame, the bytes of the buffer and the texts caught in Errors and Messages. The hooks set here
// are global, so TearDown has to put the earlier ones back.
class LiveDocFrameTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    CurrentEntityTrackerStartUp();
    InitializeAppExceptions();
    Images = std::make_unique<TJarnexImagesDM>();
    // Exceptions that reach the application handler end up in Errors, so a refused save can be
    // checked by its text. The setter returns the handler it replaces, which TearDown needs.
    FPreviousHandler = SetApplicationExceptionHandler([this](const std::exception& E) { Errors << ExceptionMessage(E); });
    FPreviousAddMessage = EditingHooks().AddMessage;
    FPreviousShowMessages = EditingHooks().ShowMessages;
    EditingHooks().AddMessage = [this](const QString& FileName, const QString& Text, int, int Line) {
      Messages << QStringLiteral("%1:%2 %3").arg(QFileInfo(FileName).fileName()).arg(Line).arg(Text);
    };
    EditingHooks().ShowMessages = [this] { ++MessageViewShown; };
    // The unit is open and parsed before the frame exists, so the first report after tracking goes
    // on already has a module to look into.
    Buffer = OpenUnit(QStringLiteral("LiveDoc"), LiveDocUnit);
    // The pane in a window of its own, as the dock window holds it.
    Window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is the parent and deletes the frame with itself; Frame is only a borrowed pointer
    // and dangles once Window is reset.
    Frame = TBaseFrame::Create<TLiveDocFrame>(Window.get());
    layout->addWidget(Frame);
    Window->resize(420, 160);
    Frame->InitSettings();
    Window->show();
    // A failed assertion leaves SetUp here, with tracking still off. GoogleTest then skips the
    // test body but still runs TearDown, which therefore has to cope with a half-finished setup.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // Tracking goes on last, when the settings are loaded and the window is on screen, so the
    // tests start with a frame that already follows the cursor.
    Frame->SetTrackingEntity(true);
  }
  // The window goes first, so the frame is destroyed while the trackers, the images and the hooks
  // it may use are still there. The base fixture is taken down last, as it was set up first.
  // Resetting an empty Window does nothing, so a test may drop the window itself.
  void TearDown() override {
    Window.reset();
    Frame = nullptr;
    EditingHooks().AddMessage = FPreviousAddMessage;
    EditingHooks().ShowMessages = FPreviousShowMessages;
    SetApplicationExceptionHandler(FPreviousHandler);
    FinalizeAppExceptions();
    Images.reset();
    CurrentEntityTrackerShutDown();
    TopModuleTrackerTestBase::TearDown();
  }

  // Writes the lines with CRLF ends, the last one included, which is the form Joined builds for
  // comparison. The module is parsed before the switch, and the closing check makes sure the
  // tracker's link is in step before a test relies on it. The checks are EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  std::shared_ptr<ota::IOTAEditBuffer> OpenUnit(const QString& Name, const QStringList& Lines) {
    const auto buffer =
        Host.OpenBuffer(Dir.File(Name + QStringLiteral(".pas")), Lines.join(QStringLiteral("\r\n")).toStdString() + "\r\n");
    TModuleInfo* info = Cache()->ReferToModuleInfo(buffer->FileName());
    EXPECT_TRUE(info && info->ForceSynchronization());
    Host.SwitchTo(buffer);
    Advance(1000);
    EXPECT_TRUE(TopModuleTracker()->ModuleLink()->IsSynchronized());
    return buffer;
  }
  // Puts the cursor on a 1-based line and lets the tracker report.
  void MoveCursor(int Line, int Col = 5) {
    // The default column 5 is the first letter of "procedure" in the class's declarations, which
    // are indented by four spaces.
    ota::TOTAEditPos pos;
    pos.Line = Line;
    pos.Col = Col;
    // The test unit is brought to the top first, since the cursor is set through its top view. The
    // tracker is then updated by a direct call, so a test can check the frame as soon as this
    // returns.
    Host.SwitchTo(Buffer);
    Buffer->TopView()->SetCursorPos(pos);
    CurrentEntityTracker()->UpdateCurrentEntity();
  }
  // The buffer holds UTF-8 and fromStdString decodes it as such, so the Cyrillic comment compares
  // correctly with the literals of the tests.
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }
  static QString Joined(const QStringList& Lines) { return Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }
  // Replaces the first From in the buffer by To, as an edit of the user, and tells the cache.
  void EditBuffer(const QString& From, const QString& To) {
    // The search runs over bytes, not characters, because the writer counts in bytes. A Cyrillic
    // letter takes two bytes in UTF-8, so an index into a QString would fall short of the place
    // once such text stands before it.
    const QByteArray bytes = QByteArray::fromStdString(Host.BufferBytes(Buffer));
    const QByteArray from = From.toUtf8();
    const int at = int(bytes.indexOf(from));
    // A failed ASSERT returns from this helper only; the calling test goes on with the buffer
    // unchanged.
    ASSERT_GE(at, 0) << From.toStdString();
    {
      // The writer keeps the text up to the match, drops the match and inserts the new text; what
      // follows stays. For a match at byte 100 of 20 bytes it copies to 100 and deletes to 120. An
      // empty To makes this a plain deletion. The block ends the writer's life before the cache is
      // told of the change.
      const auto writer = Buffer->CreateUndoableWriter();
      writer->CopyTo(at);
      writer->DeleteTo(at + int(from.size()));
      writer->Insert(To.toUtf8().constData());
    }
    TModuleInfo* info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_NE(info, nullptr);
    // The lock is held to the end of the helper, so the module is marked as changed while the
    // cache is locked.
    TModuleCacheLock lock(Cache());
    info->MarkDelayModified();
  }
  // Starts editing by typing into the memo: the memo's end, then Text.
  void TypeIntoMemo(const QString& Text) {
    // Setting the focus and moving the caret do not start editing by themselves; the first typed
    // character does, and the tests type a space first. With the caret at the end, " Fast" turns
    // "Draws the shape." into "Draws the shape. Fast".
    Frame->DocMemo()->setFocus();
    Frame->DocMemo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Frame->DocMemo(), Text);
  }

  std::unique_ptr<TJarnexImagesDM> Images;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  std::unique_ptr<QWidget> Window;
  // Owned by Window, so it has to be set anew or cleared whenever Window is replaced.
  TLiveDocFrame* Frame = nullptr;
  // Grows over the whole test; a test that runs several cases clears it before each one.
  QStringList Errors;
  QStringList Messages;
  int MessageViewShown = 0;

private:
  // What was installed before SetUp, kept so that TearDown can restore it and no lambda holding
  // this fixture outlives the test.
  TExceptionEvent FPreviousHandler;
  std::function<void(const QString&, const QString&, int, int)> FPreviousAddMessage;
  std::function<void()> FPreviousShowMessages;
};

TEST_F(LiveDocFrameTest, MovingTheCursorShowsEachMethodsDocumentation) {
  struct TCase {
    int Line;
    const char* Caption;
    const char* Memo;
  };
  const TCase cases[] = {{DrawLine, "TShape::Draw", "Draws the shape."},
                         {MoveLine, "TShape::Move", "Moves the shape."},
                         // The implementation stands for its declaration.
                         {29, "TShape::Move", "Moves the shape."},
                         {PaintLine, "TShape::Paint", "Рисует фигуру."}};
  // In each case the pane may be edited but is not being edited, and the label is not bold, since
  // bold marks an edit in progress. Only the start of the label is compared, because more may
  // follow the qualified name.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    MoveCursor(c.Line);
    EXPECT_TRUE(Frame->EntityLbl()->text().startsWith(QString::fromUtf8(c.Caption))) << Frame->EntityLbl()->text().toStdString();
    EXPECT_EQ(Frame->EntityLbl()->toolTip(), Frame->EntityLbl()->text());
    EXPECT_EQ(Frame->DocMemo()->toPlainText(), QString::fromUtf8(c.Memo));
    EXPECT_TRUE(Frame->CanStartEditing());
    EXPECT_FALSE(Frame->IsEditing());
    EXPECT_FALSE(Frame->EntityLbl()->font().bold());
  }
  MoveCursor(MoveLine);
  SaveScreenshot(Window.get(), QStringLiteral("TLiveDocFrame-following"));
}

TEST_F(LiveDocFrameTest, TypingALetterStartsEditingButCopyWordMovesAndPagingDoNot) {
  MoveCursor(DrawLine);
  struct TKey {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  };
  const TKey keys[] = {{"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
                       {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier},
                       {"Page Down", Qt::Key_PageDown, Qt::NoModifier},
                       {"F5", Qt::Key_F5, Qt::NoModifier},
                       {"Shift", Qt::Key_Shift, Qt::ShiftModifier}};
  // The focus is set once and the keys run one after another in the same memo. None of them may
  // start an edit, so the text has to be unchanged after the last.
  Frame->DocMemo()->setFocus();
  for (const TKey& k : keys) {
    SCOPED_TRACE(k.Name);
    QTest::keyClick(Frame->DocMemo(), k.Key, k.Modifiers);
    EXPECT_FALSE(Frame->IsEditing());
  }
  EXPECT_EQ(Frame->DocMemo()->toPlainText(), QStringLiteral("Draws the shape."));
  // Left without Ctrl starts editing, as a letter does.
  QTest::keyClick(Frame->DocMemo(), Qt::Key_Left);
  EXPECT_TRUE(Frame->IsEditing());
  // Cancelling brings the frame back to its following state; without it the next key would land in
  // an edit already running and prove nothing.
  Frame->Cancel();
  EXPECT_FALSE(Frame->IsEditing());
  QTest::keyClick(Frame->DocMemo(), Qt::Key_X);
  EXPECT_TRUE(Frame->IsEditing());
  EXPECT_TRUE(Frame->EntityLbl()->font().bold());
  // The caret's place is not fixed here, so the test asks only that the letter arrived somewhere
  // in the text.
  EXPECT_TRUE(Frame->DocMemo()->toPlainText().contains(u'x'));
  // Commit and Cancel are available only during an edit, and Edit only outside one, so the three
  // actions swap their state together.
  EXPECT_TRUE(Frame->CommitAction()->isEnabled());
  EXPECT_TRUE(Frame->CancelAction()->isEnabled());
  EXPECT_FALSE(Frame->EditAction()->isEnabled());
  SaveScreenshot(Window.get(), QStringLiteral("TLiveDocFrame-editing"));
}

TEST_F(LiveDocFrameTest, WhileEditingMovingToAnotherMethodKeepsThePaneAndSavingWritesTheEditedEntity) {
  // Taken before typing. The typed text lives in the memo until the commit, so this is also the
  // state a single undo has to bring back.
  const QString before = Text();
  MoveCursor(DrawLine);
  TypeIntoMemo(QStringLiteral(" Fast"));
  ASSERT_TRUE(Frame->IsEditing());
  // The tracker now reports Move, but a running edit holds the pane on Draw, both in the label and
  // in the memo.
  MoveCursor(MoveLine);
  EXPECT_TRUE(Frame->EntityLbl()->text().startsWith(QStringLiteral("TShape::Draw")));
  EXPECT_EQ(Frame->DocMemo()->toPlainText(), QStringLiteral("Draws the shape. Fast"));
  // Going through the action lets a failure reach the application handler, so an empty Errors
  // means the save went through.
  Frame->CommitAction()->Execute();
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
  EXPECT_FALSE(Frame->IsEditing());
  QStringList expected = LiveDocUnit;
  expected[DrawLine - 2] = QStringLiteral("    /// Draws the shape. Fast");
  EXPECT_EQ(Text(), Joined(expected));
  // After the save the pane follows the cursor again: it shows Move.
  EXPECT_TRUE(Frame->EntityLbl()->text().startsWith(QStringLiteral("TShape::Move")));
  // One undo step takes the whole save back.
  EXPECT_TRUE(Buffer->Undo());
  EXPECT_EQ(Text(), before);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(LiveDocFrameTest, SavingAfterTheEditorSwitchedToAnotherModuleFailsAndKeepsTheEdit) {
  MoveCursor(DrawLine);
  TypeIntoMemo(QStringLiteral(" Fast"));
  ASSERT_TRUE(Frame->IsEditing());
  const QString before = Text();
  const auto other = Host.OpenBuffer(Dir.File(QStringLiteral("Other.pas")), "unit Other;\r\ninterface\r\nimplementation\r\nend.\r\n");
  // The second unit is parsed and brought to the top in the same way as OpenUnit does it, so the
  // top module is really another one when the save is tried.
  Cache()->ReferToModuleInfo(other->FileName())->ForceSynchronization();
  Host.SwitchTo(other);
  Advance(1000);
  Frame->CommitAction()->Execute();
  // The error names the module the edit began in, not the one now on top.
  EXPECT_EQ(Errors, QStringList{QStringLiteral("Unable to save documentation: Original module %1 changed.").arg(Buffer->FileName())});
  EXPECT_TRUE(Frame->IsEditing());
  EXPECT_EQ(Frame->DocMemo()->toPlainText(), QStringLiteral("Draws the shape. Fast"));
  // Text reads the edited unit's buffer even while the other one is on top, so this shows that the
  // refused save left it alone.
  EXPECT_EQ(Text(), before);
}

TEST_F(LiveDocFrameTest, SavingWhenTheEntityIsGoneOrAnotherTookItsPlaceFailsAndKeepsTheEdit) {
  struct TCase {
    const char* Name;
    const char* From;
    const char* To;
    const char* ShownAfterCancel;
  };
  // Removed, Move stands at Draw's line; renamed, Sketch does: neither is the entity edited.
  const TCase cases[] = {{"removed", "    /// Draws the shape.\r\n    procedure Draw;\r\n", "", "TShape::Move"},
                         {"renamed", "    procedure Draw;", "    procedure Sketch;", "TShape::Sketch"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Errors.clear();
    MoveCursor(DrawLine);
    TypeIntoMemo(QStringLiteral(" Fast"));
    ASSERT_TRUE(Frame->IsEditing());
    // Typing does not touch the buffer, so this is still the whole unit and can be put back at the
    // end of the case.
    const QString original = Text();
    EditBuffer(QString::fromUtf8(c.From), QString::fromUtf8(c.To));
    const QString before = Text();
    Frame->CommitAction()->Execute();
    // An ASSERT, because the next lines read Errors[0], which must exist.
    ASSERT_EQ(Errors.size(), 1) << Text().toStdString();
    // The message is checked at both ends only; what stands between the entity's name and "not
    // found." is left open.
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Unable to save documentation: Original entity TShape::Draw")))
        << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].endsWith(QStringLiteral(" not found."))) << Errors[0].toStdString();
    EXPECT_TRUE(Frame->IsEditing());
    EXPECT_EQ(Frame->DocMemo()->toPlainText(), QStringLiteral("Draws the shape. Fast"));
    EXPECT_EQ(Text(), before);
    // A retry refuses the same way: the edit still names Draw.
    Errors.clear();
    // The refused save must not adopt the entity that now stands on the line, or this second try
    // would write Draw's text above Move or Sketch.
    Frame->CommitAction()->Execute();
    EXPECT_EQ(Errors.size(), 1);
    // Cancel (Esc) shows the current entity again.
    MoveCursor(DrawLine);
    Frame->CancelAction()->Execute();
    EXPECT_FALSE(Frame->IsEditing());
    EXPECT_TRUE(Frame->EntityLbl()->text().startsWith(QString::fromUtf8(c.ShownAfterCancel)))
        << Frame->EntityLbl()->text().toStdString();
    // The unit as it was for the next case, parsed again.
    EditBuffer(Text(), original);
    // The restored text has to be parsed at once, or the next case could start on the entities of
    // the changed unit.
    TopModuleTracker()->ModuleLink()->ForceSynchronization();
  }
}

// One case holds two competing changes to the same comment: Typed goes into the pane, while From
// is replaced by To in the buffer. From need not be a whole line; the Cyrillic case replaces a
// single word.
struct TChangedCommentCase {
  const char* Name;
  int Line;
  const char* From;
  const char* To;
  const char* Typed;
  QStringList Prolog;  // the lines above the declaration after saving
};

TEST_F(LiveDocFrameTest, ACommentChangedInTheSourceWhileEditingStaysAndThePanesTextIsAddedWithAWarning) {
  const TChangedCommentCase cases[] = {
      {"latin", DrawLine, "/// Draws the shape.", "/// Draws the shape!", " Fast",
       {"    /// Draws the shape. Fast", "    /// Draws the shape!"}},
      // Cyrillic "е" (U+0435) became "5" (U+0035): the two differ only in the high byte.
      {"cyrillic", PaintLine, "Рисует", "Рису5т", " fast",
       {"    /// Рисует фигуру. fast", "    /// Рису5т фигуру."}},
  };
  for (const TChangedCommentCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.clear();
    MessageViewShown = 0;
    MoveCursor(c.Line);
    TypeIntoMemo(QString::fromUtf8(c.Typed));
    ASSERT_TRUE(Frame->IsEditing());
    EditBuffer(QString::fromUtf8(c.From), QString::fromUtf8(c.To));
    // The declaration's line now (an earlier case added a line above it).
    const int declarationLine = int(Text().split(QStringLiteral("\r\n")).indexOf(LiveDocUnit[c.Line - 1])) + 1;
    // The declaration's line was looked up before this save because the warning names it as it was
    // then: 9 for Draw, though the added comment line moves the declaration to 10, and 14 for
    // Paint.
    Frame->Commit();
    EXPECT_FALSE(Frame->IsEditing());
    const QStringList lines = Text().split(QStringLiteral("\r\n"));
    // List lookup compares whole lines, indent included, so the declaration in the class is found
    // and not "procedure TShape.Draw;" in the implementation.
    const int declaration = int(lines.indexOf(LiveDocUnit[c.Line - 1]));
    // Guards the slice below against a declaration that was not found, which gives -1. For Draw
    // the index is 9, and the slice takes elements 7 and 8: the pane's text first, the changed
    // comment under it.
    ASSERT_GE(declaration, 2);
    EXPECT_EQ(lines.mid(declaration - 2, 2), c.Prolog);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("LiveDoc.pas:%1 WARNING: Entity comment was changed while editing "
                                                   "documentation. Existing comments left in code")
                                        .arg(declarationLine)});
    // The message view is brought up once for each save with a warning, which is why the counter
    // starts from 0 in every case.
    EXPECT_EQ(MessageViewShown, 1);
  }
}

TEST_F(LiveDocFrameTest, ANestedRoutineShowsNothingAndCannotBeEdited) {
  // The pane is filled with Draw first, so the empty label and memo below are the result of the
  // move and not of a pane that never showed anything.
  MoveCursor(DrawLine);
  ASSERT_TRUE(Frame->CanStartEditing());
  MoveCursor(InnerLine);
  EXPECT_TRUE(Frame->EntityLbl()->text().isEmpty());
  EXPECT_TRUE(Frame->DocMemo()->toPlainText().isEmpty());
  EXPECT_FALSE(Frame->CanStartEditing());
  EXPECT_TRUE(Frame->DocMemo()->isReadOnly());
  QTest::keyClick(Frame->DocMemo(), Qt::Key_X);
  EXPECT_FALSE(Frame->IsEditing());
  EXPECT_FALSE(Frame->EditAction()->isEnabled());
  // A direct call is refused as well, so the rule does not rest on the read-only memo or the
  // disabled action alone.
  Frame->StartEditing();
  EXPECT_FALSE(Frame->IsEditing());
}

TEST_F(LiveDocFrameTest, TheEntityMacrosAnswerOnlyWhileEditing) {
  MoveCursor(MoveLine);
  QString value;
  // Without an edit there is no entity to answer for, so even a known macro name is turned down.
  EXPECT_FALSE(Frame->LocalResolveDocMacro(QStringLiteral("membername"), value));
  Frame->StartEditing();
  ASSERT_TRUE(Frame->IsEditing());
  const std::pair<const char*, QString> macros[] = {{"modulename", Buffer->FileName()},
                                                    {"classname", QStringLiteral("TShape")},
                                                    {"membername", QStringLiteral("Move")},
                                                    {"parameters", QStringLiteral("DX: Integer")},
                                                    {"typename", QString()},
                                                    {"visibility", QStringLiteral("public")}};
  for (const auto& [name, expected] : macros) {
    SCOPED_TRACE(name);
    // The question mark makes an untouched result visible. "typename" has to give an empty text
    // for a method, which could not be told from no answer if value started out empty.
    value = QStringLiteral("?");
    EXPECT_TRUE(Frame->LocalResolveDocMacro(QString::fromLatin1(name), value));
    EXPECT_EQ(value, expected);
  }
  // A name that is not one of the entity's macros is refused during an edit too, which leaves it
  // for others to resolve.
  EXPECT_FALSE(Frame->LocalResolveDocMacro(QStringLiteral("date"), value));
}

TEST_F(LiveDocFrameTest, TrackingOffStopsEditingAndWritesTheDebugLine) {
  QStringList log;
  // The hook holds a reference to the local list, so it is removed further down, before the list
  // goes out of scope.
  SetDebugLogHook([&log](const QString& Msg) { log << Msg; });
  MoveCursor(DrawLine);
  Frame->StartEditing();
  ASSERT_TRUE(Frame->IsEditing());
  // Switching off ends the edit without a commit.
  Frame->SetTrackingEntity(false);
  EXPECT_FALSE(Frame->IsEditing());
  EXPECT_FALSE(Frame->TrackingEntity());
  Frame->SetTrackingEntity(true);
  SetDebugLogHook({});
  EXPECT_TRUE(log.contains(QStringLiteral("DocEditor.TrackingEntity = False")));
  EXPECT_TRUE(log.contains(QStringLiteral("DocEditor.TrackingEntity = True")));
  // Switching on reports the entity again.
  EXPECT_EQ(Frame->DocMemo()->toPlainText(), QStringLiteral("Draws the shape."));
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

TEST_F(LiveDocFrameTest, TheExplorersPaneFollowsTheEntityOnlyWhileItShows) {
  MoveCursor(MoveLine);
  // The panel owns its layout and the pane, and being a local it is gone before TearDown takes the
  // trackers down. The fixture's own frame keeps tracking beside it.
  QWidget panel;
  auto* layout = new QVBoxLayout(&panel);
  TLiveDocFrame* pane = CreateLiveDocPane(&panel);
  layout->addWidget(pane);
  EXPECT_FALSE(pane->TrackingEntity());
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  // No cursor move happens between creating the pane and this check: showing it is enough to start
  // tracking and to fetch the current entity.
  EXPECT_TRUE(pane->TrackingEntity());
  EXPECT_EQ(pane->DocMemo()->toPlainText(), QStringLiteral("Moves the shape."));
  // The shutter closed: the pane hides and stops following.
  pane->hide();
  EXPECT_FALSE(pane->TrackingEntity());
  MoveCursor(DrawLine);
  // A hidden pane is emptied and misses the move to Draw; it catches up only when it is shown
  // again.
  EXPECT_EQ(pane->DocMemo()->toPlainText(), QString());
  pane->show();
  EXPECT_TRUE(pane->TrackingEntity());
  EXPECT_EQ(pane->DocMemo()->toPlainText(), QStringLiteral("Draws the shape."));
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

TEST_F(LiveDocFrameTest, TheOneLinerBarFollowsThePaneModeOfTheOptions) {
  TKyxDocumentationOptions* options = KyxDocOptions();
  const TDocPaneOneLinerMode saved = options->DocPaneOneLinerMode();
  MoveCursor(DrawLine);
  struct TCase {
    TDocPaneOneLinerMode Mode;
    bool Profile;
    bool Visible;
  };
  // Disabled hides the bar even when the profile uses one-liners, and enabled shows it even when
  // the profile does not. Only the automatic mode looks at the profile, hence its two rows.
  const TCase cases[] = {{dolDisabled, true, false}, {dolEnabled, false, true}, {dolAuto, false, false}, {dolAuto, true, true}};
  TKyxDocProfile& profile = options->Profiles(lanPascal);
  const TOneLinerMode savedProfile = profile.OneLinerMode();
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    profile.SetOneLinerMode(c.Profile ? olmBeforeDoc : olmDisabled);
    // A change of the pane options reaches the frame through the options observer.
    options->SetDocPaneOneLinerMode(c.Mode == dolAuto ? dolEnabled : dolAuto);
    // The mode was just set to a different value, so this call is a real change in each case. The
    // last two rows both use dolAuto and differ only in the profile; without the detour the fourth
    // would set the value already there.
    options->SetDocPaneOneLinerMode(c.Mode);
    EXPECT_EQ(Frame->OneLinerBar()->isVisible(), c.Visible);
  }
  // The options outlive the frame, so the profile and the mode get their earlier values back for
  // the tests that follow.
  profile.SetOneLinerMode(savedProfile);
  options->SetDocPaneOneLinerMode(saved);
}

TEST_F(LiveDocFrameTest, ACorrectionOfTheSpellCheckerEntersEditModeFirst) {
  // The frame hears the checker that exists when it is set up.
  auto checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  // The frame made in SetUp is older than the checker and would not hear it, so the window is
  // dropped and built again. Frame dangles until it is assigned below.
  Window.reset();
  Window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(Window.get());
  Frame = TBaseFrame::Create<TLiveDocFrame>(Window.get());
  layout->addWidget(Frame);
  Frame->InitSettings();
  Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  Frame->SetTrackingEntity(true);
  MoveCursor(DrawLine);
  ASSERT_FALSE(Frame->IsEditing());
  // "Draws" becomes "Paints".
  checker->SpellChecker()->ReplaceWord(Frame->DocMemo(), TSpellWordRange{0, 5}, QStringLiteral("Paints"));
  // The range covers the first five characters, "Draws". The correction arrives while the pane is
  // only following, so it has to open an edit before the text changes; otherwise the new word
  // could not be committed.
  EXPECT_TRUE(Frame->IsEditing());
  EXPECT_EQ(Frame->DocMemo()->toPlainText(), QStringLiteral("Paints the shape."));
  EXPECT_TRUE(Frame->CommitAction()->isEnabled());
  Frame->Commit();
  QStringList expected = LiveDocUnit;
  expected[DrawLine - 2] = QStringLiteral("    /// Paints the shape.");
  EXPECT_EQ(Text(), Joined(expected));
  // The checker is a local and is destroyed when the test returns, before TearDown runs. Dropping
  // the window here keeps the frame from outliving the checker it listens to.
  Window.reset();
  Frame = nullptr;
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

TEST_F(LiveDocFrameTest, SavingWhenAnotherEntityStandsFirstOnTheEditedOnesLineFailsAndKeepsTheEdit) {
  MoveCursor(MoveLine);
  TypeIntoMemo(QStringLiteral(" Fast"));
  ASSERT_TRUE(Frame->IsEditing());
  // Draw moves onto Move's line, in front of it.
  EditBuffer(QStringLiteral("    procedure Draw;\r\n"), QString());
  EditBuffer(QStringLiteral("    procedure Move(DX: Integer);"), QStringLiteral("    procedure Draw; procedure Move(DX: Integer);"));
  const QString before = Text();
  Frame->CommitAction()->Execute();
  ASSERT_EQ(Errors.size(), 1) << Text().toStdString();
  EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Unable to save documentation: Could not locate original entity TShape::Move")))
      << Errors[0].toStdString();
  EXPECT_TRUE(Frame->IsEditing());
  EXPECT_EQ(Frame->DocMemo()->toPlainText(), QStringLiteral("Moves the shape. Fast"));
  EXPECT_EQ(Text(), before);
}

// "Edit Documentation Templates" opens the template editor on the documentation templates, and
// is disabled while no template editor is registered.
TEST_F(LiveDocFrameTest, EditDocumentationTemplatesOpensTheTemplateEditorOnTheDocumentationTemplates) {
  // The procedure is a global variable, so its value is kept and put back at the end.
  const TSnippetEditorProc previous = ExecuteSnippetEditorProc;
  ExecuteSnippetEditorProc = nullptr;
  // The enabled state is worked out when the actions are updated, so each change of the procedure
  // is followed by an update before the check.
  Frame->UpdateActions();
  EXPECT_FALSE(Frame->DocTemplatesAction()->isEnabled());
  std::vector<TSurroundStoreKind> opened;
  ExecuteSnippetEditorProc = [&opened](TSurroundStoreKind Kind) { opened.push_back(Kind); };
  Frame->UpdateActions();
  EXPECT_TRUE(Frame->DocTemplatesAction()->isEnabled());
  Frame->DocTemplatesAction()->Execute();
  // Exactly one call, and with the kind of the documentation templates.
  EXPECT_EQ(opened, std::vector<TSurroundStoreKind>{sskDocTools});
  // Has to happen before the test returns, because the lambda refers to the local vector.
  ExecuteSnippetEditorProc = previous;
}

}  // namespace
}  // namespace kyx::test
