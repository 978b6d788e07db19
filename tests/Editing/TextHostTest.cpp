// The headless text host: the buffer synchroniser (dirty count, snapshot and undo, re-parse at
// the end of a batch, the read-only question), the module link, the question defaults of the
// message bus and the scripting.
#include "Editing/GoldenTextRunner.h"

#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "World/Editable.h"
#include "World/Kyx.Messaging.h"

namespace kyx::test {
namespace {

// The full wording matters twice below: one test compares the recorded message with it, and
// another uses it as the text that selects the scripted answer.
const QString ReadOnlyQuestion = QStringLiteral("Edit buffer is marked read only. Set to read/write to allow editing?");

// The batch makes three kinds of change, a replacement, a deletion and an insertion, so line
// numbers shift in both directions before the undo. Taking back the whole batch in one call shows
// that the undo state belongs to the batch and not to the single write.
TEST_F(ModuleEditorTest, UndoLastOperationRestoresTheSnapshotExactly) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  const QStringList before = link.Buffer()->ToStringList();
  // Linking a module must not leave an undo state behind. Were this already true, the check after
  // the batch would prove nothing.
  EXPECT_FALSE(link.Synchronizer()->CanUndoLastOperation());
  {
    // The inner block matters: the batch ends when this object is destroyed, and the checks behind
    // the brace look at the finished edit.
    TModuleEditBatch batch(*link.Editor());
    link.Editor()->ReplaceLine(0, QStringLiteral("unit changed;"), false);
    link.Editor()->DeleteLines(nullptr, 6, 4);
    link.Editor()->Fragment()->Clear();
    link.Editor()->Fragment()->Add(QStringLiteral("\tindented "));
    link.Editor()->InsertFragment(nullptr, 2, false);
  }
  EXPECT_NE(link.Buffer()->ToStringList(), before);
  ASSERT_TRUE(link.Synchronizer()->CanUndoLastOperation());
  // Counted after the batch has ended, so the parse at its end is already included and the
  // difference below belongs to the undo alone.
  const int parses = link.ParseCount();
  link.Editor()->UndoLastOperation();
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  EXPECT_EQ(link.ParseCount(), parses + 1);
  EXPECT_EQ(FindItem(QStringLiteral("A"))->LineNr(), 6);
  // Nothing left to undo: the silent abort.
  EXPECT_THROW(link.Editor()->UndoLastOperation(), EAbort);
}

// Declining has to stop the edit before it starts. The abort leaves BeginEdit itself, so no batch
// is left open that a caller would have to end.
TEST_F(ModuleEditorTest, ACancelledReadOnlyQuestionEndsSilentlyWithTheTextUnchanged) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  const QStringList before = link.Buffer()->ToStringList();
  link.Synchronizer()->SetReadOnly(true);
  // A part of the question is enough to match the answer. It has to be scripted before BeginEdit,
  // which asks at once.
  Answerer().Answer(QStringLiteral("read only"), mrCancel);
  EXPECT_THROW(link.Editor()->BeginEdit(), EAbort);
  EXPECT_FALSE(link.Editor()->Editing());
  EXPECT_TRUE(link.Synchronizer()->ReadOnly());
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  // Comparing the whole list also proves that the question came once and that no error message
  // followed the cancel.
  EXPECT_EQ(Answerer().Messages(), QStringList{QStringLiteral("Question: ") + ReadOnlyQuestion});
}

// Agreeing changes the buffer's state beyond the batch: the read-only mark is still off after the
// batch has ended, so the permission is not limited to one edit.
TEST_F(ModuleEditorTest, AReadOnlyQuestionAnsweredOKMakesTheBufferWritable) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  link.Synchronizer()->SetReadOnly(true);
  Answerer().Answer(ReadOnlyQuestion, mrOk);
  {
    TModuleEditBatch batch(*link.Editor());
    link.Editor()->ReplaceLine(1, QStringLiteral("// edited"), false);
  }
  EXPECT_FALSE(link.Synchronizer()->ReadOnly());
  EXPECT_EQ(link.Buffer()->Get(1), QStringLiteral("// edited"));
}

TEST_F(ModuleEditorTest, AReadOnlyBatchAsksNothingAndKeepsNoSnapshot) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  link.Synchronizer()->SetReadOnly(true);
  {
    // The second argument opens the batch for reading. With it the buffer may stay marked read
    // only and lines can still be fetched, whereas a plain BeginEdit would ask first.
    TModuleEditBatch batch(*link.Editor(), true);
    EXPECT_EQ(link.Editor()->GetCodeLine(0), QStringLiteral("unit three_procs;"));
  }
  EXPECT_TRUE(Answerer().Messages().isEmpty());
  EXPECT_FALSE(link.Synchronizer()->CanUndoLastOperation());
  EXPECT_TRUE(link.Synchronizer()->ReadOnly());
}

// Batches nest, and the link hears about the outermost level. Two begins with two ends give one
// "opened" and one "closed"; two begins with a single cancel give "opened" and "cancelled", so one
// CancelEdit ends both levels.
TEST_F(ModuleEditorTest, TheLinkClearsTheEditResultAndReportsItsMoments) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  QStringList moments;
  link.OnMoment = [&](TModuleLinkMoment M) {
    moments << (M == lmBatchOpened ? QStringLiteral("opened") : M == lmBatchClosed ? QStringLiteral("closed") : QStringLiteral("cancelled"));
  };
  // Puts something into the edit result first, so that the zero count after BeginEdit shows a real
  // clearing.
  link.Editor()->EditResult()->AddMember(3);
  link.Editor()->BeginEdit();
  EXPECT_EQ(link.Editor()->EditResult()->MemberLines()->Count(), 0);
  link.Editor()->BeginEdit();
  link.Editor()->EndEdit();
  link.Editor()->EndEdit();
  link.Editor()->BeginEdit();
  link.Editor()->BeginEdit();
  link.Editor()->CancelEdit();
  EXPECT_EQ(moments, (QStringList{QStringLiteral("opened"), QStringLiteral("closed"), QStringLiteral("opened"),
                                  QStringLiteral("cancelled")}));
  // The editor's code pointer does not outlive the batch; code that needs it has to run between
  // begin and end.
  EXPECT_EQ(link.Editor()->Code(), nullptr);
}

TEST_F(ModuleEditorTest, AReparseHappensOnlyWhenTheBufferChanged) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  const int parses = link.ParseCount();
  // Holding the old tree keeps it alive across the parse. It also makes the later inequality
  // reliable, since a new tree cannot be given the address of one that still exists.
  std::shared_ptr<TModuleItem> held = link.Module();
  { TModuleEditBatch batch(*link.Editor()); }
  EXPECT_EQ(link.ParseCount(), parses);
  {
    TModuleEditBatch batch(*link.Editor());
    link.Editor()->DeleteLines(nullptr, 9, 1);
    // Inside the batch the write is merely counted. The parse waits for the end of the batch,
    // which then sets the count back to 0.
    EXPECT_EQ(link.Synchronizer()->DirtyCount(), 1);
  }
  EXPECT_EQ(link.ParseCount(), parses + 1);
  EXPECT_EQ(link.Synchronizer()->DirtyCount(), 0);
  EXPECT_NE(link.Module(), held);
  // The old tree stays readable as long as someone holds it.
  EXPECT_EQ(held->ChildCount() > 0, true);
  // The editor must follow the link to the new tree; a pointer kept from before the batch would
  // still refer to the old one.
  EXPECT_EQ(link.Editor()->Module(), link.Module().get());
}

TEST_F(ModuleEditorTest, AUnitWhoseExtensionNoLanguageClaimsIsReadAsPascal) {
  // Free Pascal's ".pp" units: the link reads them as the module cache does.
  LinkText({QStringLiteral("unit nullstream;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TNullStream = class(THandleStream)"), QStringLiteral("  end;"),
            QStringLiteral("implementation"), QStringLiteral("end.")},
           QStringLiteral("nullstream.pp"));
  TCodeItem* stream = FindItem(QStringLiteral("TNullStream"));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Kind(), ckClass);
  // Line numbers count from 0: the class stands in the fourth string of the text above, so it is
  // at 3.
  EXPECT_EQ(stream->LineNr(), 3);
}

// The parse runs while the batch is ending, and its exception does not come out of there. What
// remains of the failure is the dirty count, which lets a later synchronisation try again.
TEST_F(ModuleEditorTest, AFailingParseLeavesTheBufferDirtyAndEndsTheBatchAllTheSame) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  // Replaced after linking, so the first parse has succeeded and the failure hits the one at the
  // end of the batch.
  link.Synchronizer()->OnReparse = [] { throw EKvToolsException(QStringLiteral("parse failed")); };
  {
    TModuleEditBatch batch(*link.Editor());
    link.Editor()->DeleteLines(nullptr, 9, 1);
  }
  EXPECT_FALSE(link.Editor()->Editing());
  EXPECT_EQ(link.Synchronizer()->DirtyCount(), 1);
  // A failing parse is reported here as false, not as an exception, and the buffer stays dirty.
  EXPECT_FALSE(link.Synchronizer()->ForceSynchronization());
  link.Synchronizer()->OnReparse = [&link] { link.Reparse(); };
  EXPECT_TRUE(link.Synchronizer()->ForceSynchronization());
  EXPECT_EQ(link.Synchronizer()->DirtyCount(), 0);
  EXPECT_EQ(FindItem(QStringLiteral("B"))->LineNr(), 10);
}

TEST_F(ModuleEditorTest, DroppedBookmarksMoveWithTheLinesAbove) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  // The last argument is the bookmark's number, by which GetBookmark finds it again.
  link.EditorInterface()->DropBookmark(11, 0, 1);
  {
    TModuleEditBatch batch(*link.Editor());
    link.Editor()->Fragment()->Clear();
    link.Editor()->Fragment()->AddStrings({QStringLiteral("// one"), QStringLiteral("// two")});
    link.Editor()->InsertFragment(nullptr, 5, false);
  }
  int line = -1, column = -1;
  ASSERT_TRUE(link.EditorInterface()->GetBookmark(1, line, column));
  // Two lines went in at 5, above the bookmark, so 11 becomes 13.
  EXPECT_EQ(line, 13);
}

TEST_F(ModuleEditorTest, CheckLineBreaksSplitsBrokenLines) {
  // The middle entry is one buffer line that holds two breaks, a CR LF pair and a lone CR. The
  // pair counts as one break, so three lines come out of it with no empty one between a and b.
  TTextModuleLink& link = LinkText({QStringLiteral("unit u;"), QStringLiteral("a\r\nb\rc"), QStringLiteral("end.")});
  link.Synchronizer()->CheckLineBreaks();
  EXPECT_EQ(link.Buffer()->ToStringList(), (QStringList{QStringLiteral("unit u;"), QStringLiteral("a"), QStringLiteral("b"),
                                                         QStringLiteral("c"), QStringLiteral("end.")}));
  // The split counts as a change, and since no batch is open here, none ends with a parse that
  // would clear the count.
  EXPECT_EQ(link.Synchronizer()->DirtyCount(), 1);
}

TEST_F(ModuleEditorTest, ScriptedEditorsAcceptUnchangedWithoutAScript) {
  TParamWizardData data(QStringLiteral("A: Integer"), lanPascal);
  EXPECT_TRUE(data.Edit());
  EXPECT_EQ(data.Params, QStringLiteral("A: Integer"));
  // The cast in the script is valid because scripts are registered by editor kind, and this kind
  // is run with a TParamWizardData. A script for another kind must cast to that kind's own type.
  TEditorScripts::Add(etParameterWizard, [](TEditable& Part) {
    static_cast<TParamWizardData&>(Part).NewParam = QStringLiteral("B");
    return false;
  });
  // The script's result becomes the result of Edit. A refusal does not take back what the script
  // wrote, as NewParam shows.
  EXPECT_FALSE(data.Edit());
  EXPECT_EQ(data.NewParam, QStringLiteral("B"));
  // Both runs are recorded, including the first, which had no script.
  EXPECT_EQ(TEditorScripts::Runs(), (std::vector<uint16_t>{etParameterWizard, etParameterWizard}));

  TLocalVarData local;
  InitLocalVarData(QStringLiteral("I"), local, lanPascal, lemAddVar);
  EXPECT_TRUE(EditLocalVarData(local));
  EXPECT_EQ(local.Name, QStringLiteral("I"));
  // Local variables have their own registration and take the data type directly, so no cast is
  // needed.
  TEditorScripts::AddLocalVar([](TLocalVarData& Data) {
    Data.Name = QStringLiteral("J");
    return true;
  });
  EXPECT_TRUE(EditLocalVarData(local));
  EXPECT_EQ(local.Name, QStringLiteral("J"));
  EXPECT_TRUE(Answerer().Messages().isEmpty());  // no "no editor found" notice
}

// --- questions without a handler, and the answerer ---------------------------------------------

TEST_F(ModuleEditorTest, AFailedBatchIsRolledBackAndKeepsTheUndoStateOfTheBatchBefore) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  const QStringList original = link.Buffer()->ToStringList();
  {
    TModuleEditBatch batch(*link.Editor());
    link.Editor()->ReplaceLine(0, QStringLiteral("unit changed;"), false);
  }
  const QStringList changed = link.Buffer()->ToStringList();
  const int line = FindItem(QStringLiteral("A"))->LineNr();
  // The bookmark sits on A's heading, below the lines the failing batch touches. Deleting three
  // lines and inserting one moves it up by two, from 6 to 4, so the rollback has a real shift to
  // reverse.
  link.EditorInterface()->DropBookmark(line, 0, 3);
  const int parses = link.ParseCount();
  std::vector<TModuleLinkMoment> moments;
  link.OnMoment = [&moments](TModuleLinkMoment M) { moments.push_back(M); };
  try {
    TModuleEditBatch batch(*link.Editor());
    link.Editor()->DeleteLines(nullptr, 1, 3);
    link.Editor()->Fragment()->Clear();
    link.Editor()->Fragment()->Add(QStringLiteral("// new"));
    link.Editor()->InsertFragment(nullptr, 0, false);
    // Marks something in the edit result, so that the empty mask checked later shows it was
    // cleared.
    link.Editor()->EditResult()->SetContentsLine(0);
    // The exception destroys the batch object on its way out, so the rollback is complete before
    // the handler below runs.
    throw EKvToolsException(QStringLiteral("refused after writing"));
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("refused after writing"));
  }
  EXPECT_EQ(link.Buffer()->ToStringList(), changed);
  EXPECT_FALSE(link.Synchronizer()->Editing());
  // A batch left by an exception reports a cancel and no close, so a listener can tell the two
  // endings apart.
  EXPECT_EQ(moments, (std::vector<TModuleLinkMoment>{lmBatchOpened, lmBatchCancelled}));
  // The model is read again, the edit result holds nothing of the batch, the bookmark is back.
  EXPECT_EQ(link.ParseCount(), parses + 1);
  EXPECT_EQ(FindItem(QStringLiteral("A"))->LineNr(), line);
  EXPECT_TRUE(link.Editor()->EditResult()->Mask().IsEmpty());
  int bookmarkLine = -1;
  int bookmarkColumn = -1;
  ASSERT_TRUE(link.EditorInterface()->GetBookmark(3, bookmarkLine, bookmarkColumn));
  EXPECT_EQ(bookmarkLine, line);
  // What there is to undo is the batch before.
  ASSERT_TRUE(link.Synchronizer()->CanUndoLastOperation());
  link.Editor()->UndoLastOperation();
  // The undo goes back past the first batch. Had the failed batch stored its own snapshot, the
  // text would still begin with the changed unit line.
  EXPECT_EQ(link.Buffer()->ToStringList(), original);
}

TEST_F(ModuleEditorTest, AWriteMadeToFailRaisesAndChangesNothing) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  const QString original = link.Buffer()->Text();
  TTextBufferSynchronizer* sync = link.Synchronizer();
  const int writes = sync->WriteCount();
  // The argument is a position in the running write count, not a distance, hence the sum: the
  // first write from here succeeds and the second fails.
  sync->FailWriteAt(writes + 2);
  try {
    TModuleEditBatch batch(*link.Editor());
    link.Editor()->ReplaceLine(0, QStringLiteral("unit changed;"), false);
    EXPECT_EQ(sync->WriteCount(), writes + 1);
    link.Editor()->DeleteLines(nullptr, 2, 1);
    ADD_FAILURE() << "the second write did not fail";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Unable to synchronize with IDE edit buffer"));
  }
  sync->FailWriteAt(0);
  // The first write did reach the buffer, so equal text means that it was rolled back with the
  // batch.
  EXPECT_EQ(link.Buffer()->Text(), original);
  // Writes that change nothing are not counted.
  {
    TModuleEditBatch batch(*link.Editor());
    const int before = sync->WriteCount();
    // A deletion of zero lines and the insertion of an empty fragment are both accepted, but
    // neither counts as a write. A test that computes a position for FailWriteAt must leave such
    // calls out.
    link.Editor()->DeleteLines(nullptr, 2, 0);
    link.Editor()->Fragment()->Clear();
    link.Editor()->InsertFragment(nullptr, 0, false);
    EXPECT_EQ(sync->WriteCount(), before);
  }
}

// Runs without the fixture and without an answerer, so the dialogs fall back to their defaults:
// agreement for the questions, and the option flagged true for the choice.
TEST(QuestionDefaults, EachQuestionKindWithoutAHandlerGivesItsDefault) {
  EXPECT_TRUE(TMessageDlg::ConfirmOKCancel(nullptr, QStringLiteral("Delete procedure Foo?")));
  EXPECT_EQ(TMessageDlg::WarningYesNoCancel(nullptr, QStringLiteral("Variable exists")), mrYes);
  bool checked = false;
  EXPECT_EQ(TMessageDlg::ConditionalQuestion(nullptr, QStringLiteral("Continue?"), checked), mrYes);
  EXPECT_FALSE(checked);
  // Asked again with the box ticked, because a default that cleared it would pass the first check
  // unnoticed.
  checked = true;
  EXPECT_EQ(TMessageDlg::ConditionalQuestion(nullptr, QStringLiteral("Continue?"), checked), mrYes);
  EXPECT_TRUE(checked);
  const TChoiceAnswer choice =
      TOptionChoiceDialogMessage::Execute(nullptr, {{1, QStringLiteral("first"), false}, {2, QStringLiteral("second"), true}});
  EXPECT_TRUE(choice.Chosen);
  // The flagged option wins over the first in the list.
  EXPECT_EQ(choice.Option, 2);
}

TEST(ScriptedAnswerer, AnswersFromTheQueueAndRecordsEveryMessage) {
  TScriptedAnswerer answerer;
  answerer.Answer(QStringLiteral("Delete"), mrCancel);
  // The third argument is the state the question's check box is given, read back through checked
  // below.
  answerer.Answer(QString(), mrNo, true);
  answerer.Choose(7);
  EXPECT_FALSE(TMessageDlg::ConfirmOKCancel(nullptr, QStringLiteral("Delete procedure Foo?")));
  bool checked = false;
  EXPECT_EQ(TMessageDlg::ConditionalQuestion(nullptr, QStringLiteral("Continue anyway?"), checked), mrNo);
  EXPECT_TRUE(checked);
  EXPECT_EQ(TOptionChoiceDialogMessage::Execute(nullptr, {{7, QStringLiteral("seven"), true}}).Option, 7);
  TMessageDlg::Error(nullptr, QStringLiteral("Bad"));
  // Messages are kept in the order they were shown. The error is recorded too, although it needs
  // no answer.
  EXPECT_EQ(answerer.Messages(),
            (QStringList{QStringLiteral("Question: Delete procedure Foo?"), QStringLiteral("Question: Continue anyway?"),
                         QStringLiteral("Choice: seven"), QStringLiteral("Error: Bad")}));
  EXPECT_TRUE(answerer.Failures().isEmpty());
  // All three scripted answers were used up; a test can check this to notice a question that was
  // expected but did not come.
  EXPECT_EQ(answerer.PendingAnswers(), 0);
}

// An unscripted question does not stop the code under test: it gets its default and leaves an
// entry in Failures. The count grows from 1 to 3 here, and stays the same for the one question
// that has a matching answer.
TEST(ScriptedAnswerer, AnUnscriptedQuestionGetsItsDefaultAndIsAFailure) {
  TScriptedAnswerer answerer;
  EXPECT_TRUE(TMessageDlg::ConfirmOKCancel(nullptr, QStringLiteral("Delete procedure Foo?")));
  ASSERT_EQ(answerer.Failures().size(), 1);
  EXPECT_TRUE(answerer.Failures()[0].contains(QStringLiteral("Delete procedure Foo?")));
  // A waiting answer whose text does not match is not given out, so the warning below gets its
  // default and is the second failure.
  answerer.Answer(QStringLiteral("something else"), mrCancel);
  EXPECT_EQ(TMessageDlg::WarningYesNoCancel(nullptr, QStringLiteral("Variable exists")), mrYes);
  EXPECT_EQ(answerer.Failures().size(), 2);
  TScriptedAnswer byKind;
  // Selects by the kind of dialog instead of by its text.
  byKind.Kind = mtWarning;
  byKind.Result = mrNo;
  answerer.Answer(byKind);
  EXPECT_EQ(TMessageDlg::WarningYesNoCancel(nullptr, QStringLiteral("Variable exists")), mrNo);
  answerer.Answer(byKind);
  EXPECT_TRUE(TMessageDlg::ConfirmOKCancel(nullptr, QStringLiteral("Delete?")));  // a confirmation, not a warning
  EXPECT_EQ(answerer.Failures().size(), 3);
}

}  // namespace
}  // namespace kyx::test
