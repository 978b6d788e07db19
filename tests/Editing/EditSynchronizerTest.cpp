// The edit synchroniser: line edits on the buffer, batches and their events and brackets.
#include "EditingTestSupport.h"

#include "Editing/EditSynchronizers.h"
#include "World/AppExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kyx::test {
namespace {

// A string list that records its update bracket: every opening and closing of the bracket
// and the depth at the moment.
class TRecordingStrings : public TStringList {
public:
  int Opened = 0;
  int Closed = 0;
  std::function<void()> OnOpen;
  std::function<void()> OnClose;

protected:
  // The base class runs first and the counter goes up before the hook, so a hook that throws still
  // finds the change made and counted.
  void SetUpdateState(bool Updating) override {
    TStringList::SetUpdateState(Updating);
    if (Updating) {
      ++Opened;
      if (OnOpen) OnOpen();
    } else {
      ++Closed;
      if (OnClose) OnClose();
    }
  }
};

// A synchroniser over a recording list that records its OnEditingChange events as the value
// of Editing at the moment.
struct TSyncFixture {
  // Must stay ahead of Sync, whose initialiser takes its address; destruction in reverse order
  // then lets the list outlive the synchroniser.
  TRecordingStrings Strings;
  TStringsSynchronizer Sync{&Strings};
  std::vector<bool> Events;

  TSyncFixture() {
    Strings.AddStrings(QStringList{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs});
    Strings.Opened = Strings.Closed = 0;  // count the synchroniser's brackets only
    // The handler captures this, so a fixture must stay where it was built; a copy's handler would
    // still write to the original.
    Sync.OnEditingChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, &Sync);
      Events.push_back(Sync.Editing());
    };
  }
};

// --- line edits --------------------------------------------------------------------------

TEST(EditSynchronizerTest, InsertFragmentPutsTheLinesInOrderBeforeTheLine) {
  struct TCase {
    int InsPos;
    const char16_t* Golden;
  };
  const QStringList fragment{u"X1"_qs, u"X2"_qs, u"X3"_qs};
  // Position 5 equals the line count and is still valid: the fragment goes after the last line.
  const TCase cases[] = {{2, u"at_2"}, {0, u"at_0"}, {5, u"at_5"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.InsPos);
    TStringList buffer;
    LoadLines(ReadFixture(u"channel/five_lines.txt"_qs), buffer);
    TStringsSynchronizer sync(&buffer);
    TStringList frag;
    frag.AddStrings(fragment);
    // InsertFragment asserts an open batch. The comparison below runs while the batch is still
    // open, so it shows that edits reach the buffer at once and not at the closing.
    TEditBatch batch(sync);
    sync.InsertFragment(c.InsPos, frag);
    EXPECT_TRUE(SameLines(ReadExpected(u"channel/five_lines.txt"_qs, QString::fromUtf16(c.Golden)).Lines, buffer));
    EXPECT_TRUE(SameLines(fragment, frag));  // the fragment is not changed
  }
}

TEST(EditSynchronizerTest, InsertFragmentBeyondTheBufferRaisesAndInsertsNothing) {
  TStringList buffer;
  LoadLines(ReadFixture(u"channel/five_lines.txt"_qs), buffer);
  TStringsSynchronizer sync(&buffer);
  TStringList frag;
  frag.Add(u"X"_qs);
  TEditBatch batch(sync);
  // With five lines, 5 is the last valid position and 6 the first refused one.
  EXPECT_THROW(sync.InsertFragment(6, frag), EStringListError);
  EXPECT_EQ(buffer.Count(), 5);
}

TEST(EditSynchronizerTest, InsertTextPlacesTheTextByLineAndColumn) {
  struct TCase {
    const char* Name;
    int Line;
    int Column;
    QStringList Expected;
  };
  // The column is limited to the line: 3 splits abcdef into abc and def, 10 appends and -4
  // prepends. A line at or past the count adds one new line at the end, without blank lines to
  // fill the gap and without regard to the column, and line -1 changes nothing.
  const TCase cases[] = {
      {"inside the line", 1, 3, {u"x"_qs, u"abcXYdef"_qs, u"z"_qs}},
      {"beyond the line's end", 1, 10, {u"x"_qs, u"abcdefXY"_qs, u"z"_qs}},
      {"at the line's end", 1, 6, {u"x"_qs, u"abcdefXY"_qs, u"z"_qs}},
      {"negative column", 1, -4, {u"x"_qs, u"XYabcdef"_qs, u"z"_qs}},
      {"line = count", 3, 2, {u"x"_qs, u"abcdef"_qs, u"z"_qs, u"XY"_qs}},
      {"line beyond the count", 7, 0, {u"x"_qs, u"abcdef"_qs, u"z"_qs, u"XY"_qs}},
      {"line -1", -1, 0, {u"x"_qs, u"abcdef"_qs, u"z"_qs}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList buffer;
    buffer.AddStrings(QStringList{u"x"_qs, u"abcdef"_qs, u"z"_qs});
    TStringsSynchronizer sync(&buffer);
    sync.InsertText(c.Line, c.Column, u"XY"_qs);  // needs no open batch
    EXPECT_TRUE(SameLines(c.Expected, buffer));
  }
}

TEST(EditSynchronizerTest, DeleteLinesDeletesWholeLines) {
  struct TCase {
    int StartPos;
    int Count;
    QStringList Expected;
  };
  const TCase cases[] = {
      {1, 2, {u"A"_qs, u"D"_qs, u"E"_qs}},
      {1, 0, {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}},
      {3, 2, {u"A"_qs, u"B"_qs, u"C"_qs}},
  };
  for (const TCase& c : cases) {
    // Packs both numbers into one trace value: start 1 and count 2 show as 12.
    SCOPED_TRACE(c.StartPos * 10 + c.Count);
    TSyncFixture f;
    TEditBatch batch(f.Sync);
    f.Sync.DeleteLines(c.StartPos, c.Count);
    EXPECT_TRUE(SameLines(c.Expected, f.Strings));
  }
}

TEST(EditSynchronizerTest, DeleteLinesReachingOutsideTheBufferDeletesNothing) {
  // The ranges run past the end, start before the list, and start just behind the last line. For
  // start 3 and count 5 the lines D and E do exist, yet they must stay: the range is checked as a
  // whole before the first deletion.
  for (const auto& [start, count] : {std::pair{3, 5}, std::pair{-1, 2}, std::pair{5, 1}}) {
    SCOPED_TRACE(start * 10 + count);
    TSyncFixture f;
    TEditBatch batch(f.Sync);
    EXPECT_THROW(f.Sync.DeleteLines(start, count), EStringListError);
    EXPECT_TRUE(SameLines({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings));
  }
}

TEST(EditSynchronizerTest, ReplaceLinesPutsTheFragmentInPlaceOfTheLines) {
  struct TCase {
    const char* Name;
    int StartPos;
    int Count;
    QStringList Fragment;
    QStringList Expected;
  };
  // A count of 0 makes the call a pure insertion, for which position 5, just behind the last line,
  // is allowed. An empty fragment makes it a pure deletion.
  const TCase cases[] = {
      {"two lines by three", 1, 2, {u"X"_qs, u"Y"_qs, u"Z"_qs}, {u"A"_qs, u"X"_qs, u"Y"_qs, u"Z"_qs, u"D"_qs, u"E"_qs}},
      {"three lines by one", 2, 3, {u"X"_qs}, {u"A"_qs, u"B"_qs, u"X"_qs}},
      {"the first line by two", 0, 1, {u"X"_qs, u"Y"_qs}, {u"X"_qs, u"Y"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}},
      {"no line: an insertion", 5, 0, {u"X"_qs}, {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs, u"X"_qs}},
      {"an empty fragment: a deletion", 1, 3, {}, {u"A"_qs, u"E"_qs}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSyncFixture f;
    TStringList frag;
    frag.AddStrings(c.Fragment);
    TEditBatch batch(f.Sync);
    f.Sync.ReplaceLines(c.StartPos, c.Count, frag);
    EXPECT_TRUE(SameLines(c.Expected, f.Strings));
    EXPECT_TRUE(SameLines(c.Fragment, frag));  // the fragment is not changed
  }
}

TEST(EditSynchronizerTest, ABadReplaceLinesRaisesAndChangesNothing) {
  struct TCase {
    const char* Name;
    int StartPos;
    int Count;
    QStringList Fragment;
    bool Assertion;  // else the list's index error
  };
  // In the last row the range is valid and the first fragment line is fine; only the second holds
  // a break. Lines B and C must still be there afterwards, so the fragment is checked before the
  // old lines are removed.
  const TCase cases[] = {
      {"range past the end", 3, 3, {u"X"_qs}, false},
      {"negative start", -1, 2, {u"X"_qs}, false},
      {"insertion past the end", 6, 0, {u"X"_qs}, false},
      {"a fragment line with a break", 1, 2, {u"X"_qs, u"Y\r\nZ"_qs}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSyncFixture f;
    TStringList frag;
    frag.AddStrings(c.Fragment);
    TEditBatch batch(f.Sync);
    // Text that cannot be a single line is reported as a failed assertion, a position outside the
    // buffer as the list's own index error.
    if (c.Assertion)
      EXPECT_THROW(f.Sync.ReplaceLines(c.StartPos, c.Count, frag), EAssertionFailed);
    else
      EXPECT_THROW(f.Sync.ReplaceLines(c.StartPos, c.Count, frag), EStringListError);
    EXPECT_TRUE(SameLines({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings));
  }
}

TEST(EditSynchronizerTest, ReplaceCodeSplitsTheTextAtEveryKindOfBreak) {
  TSyncFixture f;
  TEditBatch batch(f.Sync);
  // The pair \r\n counts as one break, so no empty line appears between one and two, and the
  // closing break does not add an empty fifth line. The old five lines are replaced as a whole.
  f.Sync.ReplaceCode(u"one\r\ntwo\rthree\nfour\r\n"_qs);
  EXPECT_TRUE(SameLines({u"one"_qs, u"two"_qs, u"three"_qs, u"four"_qs}, f.Strings));
}

// The four whole-line edits require an open batch and must refuse before touching the buffer.
// InsertText is not among them: it also works without a batch.
TEST(EditSynchronizerTest, EditsOutsideABatchFailAnAssertion) {
  TSyncFixture f;
  TStringList frag;
  frag.Add(u"X"_qs);
  EXPECT_THROW(f.Sync.DeleteLines(0, 1), EAssertionFailed);
  EXPECT_THROW(f.Sync.InsertFragment(0, frag), EAssertionFailed);
  EXPECT_THROW(f.Sync.ReplaceCode(u"X"_qs), EAssertionFailed);
  EXPECT_THROW(f.Sync.ReplaceLines(0, 1, frag), EAssertionFailed);
  EXPECT_TRUE(SameLines({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings));
}

TEST(EditSynchronizerTest, ALineHoldingALineBreakIsRefused) {
  for (const QString& bad : {u"X\rY"_qs, u"X\nY"_qs, u"inherited;\r"_qs}) {
    SCOPED_TRACE(bad.toStdString());
    TSyncFixture f;
    TEditBatch batch(f.Sync);
    TStringList frag;
    // The good line comes first, so a check made line by line during the insertion would leave it
    // in the buffer and fail the final comparison.
    frag.AddStrings(QStringList{u"fine"_qs, bad});
    EXPECT_THROW(f.Sync.InsertFragment(1, frag), EAssertionFailed);
    EXPECT_THROW(f.Sync.InsertText(1, 0, bad), EAssertionFailed);
    EXPECT_THROW(f.Sync.InsertText(9, 0, bad), EAssertionFailed);
    // Nothing of the refused fragment went in.
    EXPECT_TRUE(SameLines({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings));
  }
}

TEST(EditSynchronizerTest, BaseBodiesAreHarmless) {
  TSyncFixture f;
  EXPECT_FALSE(f.Sync.CanUndoLastOperation());
  EXPECT_TRUE(f.Sync.ForceSynchronization());
  f.Sync.CheckLineBreaks();
  f.Sync.ClearUndoState();
  // With nothing to undo the base body raises EAbort instead of returning quietly, in line with
  // CanUndoLastOperation being false.
  EXPECT_THROW(f.Sync.UndoLastOperation(), EAbort);
  EXPECT_EQ(f.Sync.GetEditBuffer(), &f.Strings);
  EXPECT_EQ(f.Sync.EditBuffer(), &f.Strings);
  EXPECT_TRUE(f.Events.empty());
}

// --- batches -----------------------------------------------------------------------------

TEST(EditSynchronizerTest, NestedBatchesRaiseOneEventPerTransitionAndOneBracket) {
  TSyncFixture f;
  int depthInBracket = -1;
  // The depth is already raised when the list's bracket opens, so a listener on the list sees
  // Editing as true.
  f.Strings.OnOpen = [&] { EXPECT_TRUE(f.Sync.Editing()); };
  EXPECT_EQ(f.Sync.BeginEdit(false, false), &f.Strings);
  EXPECT_EQ(f.Events, std::vector<bool>{true});
  EXPECT_EQ(f.Sync.BeginEdit(true, true), &f.Strings);
  // Read between the two EndEdit calls' begins, at depth 2, to show that the list's own update
  // count is still 1.
  depthInBracket = f.Strings.UpdateCount();
  EXPECT_EQ(f.Sync.EditCount(), 2);
  f.Sync.EndEdit();
  EXPECT_TRUE(f.Sync.Editing());
  EXPECT_EQ(f.Events, std::vector<bool>{true});
  f.Sync.EndEdit();
  EXPECT_FALSE(f.Sync.Editing());
  EXPECT_EQ(f.Events, (std::vector<bool>{true, false}));
  EXPECT_EQ(depthInBracket, 1);  // nesting does not nest the list's bracket
  EXPECT_EQ(f.Strings.Opened, 1);
  EXPECT_EQ(f.Strings.Closed, 1);
  EXPECT_EQ(f.Strings.UpdateCount(), 0);
}

TEST(EditSynchronizerTest, CancelEditClosesEveryLevelAtOnceAndKeepsTheEdits) {
  TSyncFixture f;
  for (int i = 0; i < 3; ++i) f.Sync.BeginEdit(false, false);
  f.Sync.DeleteLines(0, 1);
  f.Sync.InsertText(0, 0, u">"_qs);
  f.Sync.CancelEdit();
  EXPECT_EQ(f.Sync.EditCount(), 0);
  EXPECT_FALSE(f.Sync.Editing());
  EXPECT_EQ(f.Strings.Closed, 1);
  EXPECT_EQ(f.Events, (std::vector<bool>{true, false}));
  EXPECT_TRUE(SameLines({u">B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings));
  // A new batch starts afresh.
  f.Sync.BeginEdit(false, false);
  // A depth of 1 shows that the three abandoned levels left nothing behind in the count.
  EXPECT_EQ(f.Sync.EditCount(), 1);
  f.Sync.EndEdit();
  EXPECT_EQ(f.Strings.Opened, 2);
}

// Without an open batch both calls return without an event and without closing a bracket that was
// never opened. The depth stops at 0; at -1 the next BeginEdit would only bring it back to 0 and
// Editing would stay false.
TEST(EditSynchronizerTest, EndEditAndCancelEditWhenIdleChangeNothing) {
  TSyncFixture f;
  f.Sync.EndEdit();
  f.Sync.CancelEdit();
  f.Sync.EndEdit();
  EXPECT_TRUE(f.Events.empty());
  EXPECT_EQ(f.Strings.Closed, 0);
  EXPECT_EQ(f.Sync.EditCount(), 0);
  // An extra EndEdit does not make the depth negative: the next batch opens normally.
  f.Sync.BeginEdit(false, false);
  EXPECT_TRUE(f.Sync.Editing());
  f.Sync.EndEdit();
  EXPECT_EQ(f.Events, (std::vector<bool>{true, false}));
}

TEST(EditSynchronizerTest, DestroyingWithAnOpenBatchClosesTheBracket) {
  TRecordingStrings strings;
  std::vector<bool> events;
  {
    TStringsSynchronizer sync(&strings);
    // The event runs inside the synchroniser's destructor and still calls Editing, which must
    // already be false there. The list and the vector are declared outside the scope so that they
    // outlive that call.
    sync.OnEditingChange = [&](TObject*) { events.push_back(sync.Editing()); };
    sync.BeginEdit(false, false);
    sync.BeginEdit(false, false);
  }
  EXPECT_EQ(strings.UpdateCount(), 0);
  EXPECT_EQ(strings.Closed, 1);
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

TEST(EditSynchronizerTest, AnEventRaisingInTheDestructorGoesToTheExceptionHandler) {
  TRecordingStrings strings;
  QStringList handled;
  // The handler is application-wide, so the previous one is kept and put back after the scope;
  // otherwise later tests would call a lambda whose captured list is gone.
  TExceptionEvent previous = SetApplicationExceptionHandler(
      [&](const std::exception& E) { handled << ExceptionMessage(E); });
  {
    TStringsSynchronizer sync(&strings);
    sync.BeginEdit(false, false);
    // Set after BeginEdit, so that only the closing event throws. An exception leaving a
    // destructor would normally end the program, which is why it is passed to the application's
    // handler; the list's bracket must be closed all the same.
    sync.OnEditingChange = [](TObject*) { throw Exception(u"event failed"_qs); };
  }
  SetApplicationExceptionHandler(previous);
  EXPECT_EQ(handled, QStringList{u"event failed"_qs});
  EXPECT_EQ(strings.UpdateCount(), 0);
}

TEST(EditSynchronizerTest, AFailingOpenLeavesTheSynchroniserIdle) {
  TSyncFixture f;
  // The event comes before the list's bracket opens. When it throws, BeginEdit takes its depth
  // back and the bracket stays unopened, so there is no batch for the caller to close.
  f.Sync.OnEditingChange = [](TObject*) { throw Exception(u"refused"_qs); };
  EXPECT_THROW(f.Sync.BeginEdit(false, false), Exception);
  EXPECT_EQ(f.Sync.EditCount(), 0);
  EXPECT_EQ(f.Strings.Opened, 0);
  f.Sync.OnEditingChange = nullptr;
  f.Sync.BeginEdit(false, false);
  EXPECT_EQ(f.Sync.EditCount(), 1);
  f.Sync.EndEdit();
}

TEST(EditSynchronizerTest, AFailingCloseStillReportsTheChange) {
  TSyncFixture f;
  f.Sync.BeginEdit(false, false);
  // The list's bracket closes before the event is raised. Its exception reaches the caller of
  // EndEdit, but only after the depth has dropped and the event has reported false; otherwise
  // listeners would go on believing that an edit is running.
  f.Strings.OnClose = [] { throw Exception(u"close failed"_qs); };
  EXPECT_THROW(f.Sync.EndEdit(), Exception);
  EXPECT_FALSE(f.Sync.Editing());
  EXPECT_EQ(f.Events, (std::vector<bool>{true, false}));
}

TEST(EditSynchronizerTest, EditBatchPairsBeginAndEndAlsoOnExceptions) {
  TSyncFixture f;
  try {
    TEditBatch outer(f.Sync);
    // Unwinding destroys inner first and then outer, both before the handler runs. The two levels
    // together raise a single closing event.
    TEditBatch inner(f.Sync);
    EXPECT_EQ(inner.Buffer(), &f.Strings);
    EXPECT_EQ(f.Sync.EditCount(), 2);
    throw Exception(u"command failed"_qs);
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"command failed"_qs);
  }
  EXPECT_EQ(f.Sync.EditCount(), 0);
  EXPECT_EQ(f.Events, (std::vector<bool>{true, false}));
}

TEST(EditSynchronizerTest, EditBatchKeepsTheFirstExceptionWhenEndEditRaisesToo) {
  TSyncFixture f;
  f.Strings.OnClose = [] { throw Exception(u"close failed"_qs); };
  try {
    TEditBatch batch(f.Sync);
    // The batch is closed while this exception unwinds, and OnClose then throws a second one. If
    // that left the destructor, C++ would call std::terminate, so it has to be dropped in favour
    // of the first.
    throw Exception(u"command failed"_qs);
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"command failed"_qs);
  }
  EXPECT_FALSE(f.Sync.Editing());
  // Without another exception the failure of EndEdit is the caller's.
  EXPECT_THROW({ TEditBatch batch(f.Sync); }, Exception);
  EXPECT_FALSE(f.Sync.Editing());
  f.Strings.OnClose = nullptr;
}


TEST(EditSynchronizerTest, AnExceptionThroughTheOutermostBatchPutsTheLinesBack) {
  TSyncFixture f;
  try {
    TEditBatch outer(f.Sync);
    // The edits stack up: C D E, then Cx D E, then Cx D E new, and at last Cx changed E new.
    // Putting back A to E therefore has to undo a deletion, changes and an insertion made at two
    // levels.
    f.Sync.DeleteLines(0, 2);
    {
      TEditBatch inner(f.Sync);
      f.Sync.InsertText(0, 1, u"x"_qs);
      TStringList fragment;
      fragment.Add(u"new"_qs);
      f.Sync.InsertFragment(3, fragment);
      f.Sync.ReplaceLine(1, u"changed"_qs);
    }
    // The inner level closed normally: nothing is put back yet.
    EXPECT_TRUE(f.Sync.ChangedInBatch());
    throw Exception(u"command failed"_qs);
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"command failed"_qs);
  }
  EXPECT_TRUE(SameLines({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings));
  EXPECT_FALSE(f.Sync.Editing());
  // The lines are put back inside the still open bracket, so the list closes just once.
  EXPECT_EQ(f.Strings.Closed, 1);
  EXPECT_EQ(f.Events, (std::vector<bool>{true, false}));
}

TEST(EditSynchronizerTest, AnExceptionCaughtInsideTheBatchLeavesItsEdits) {
  TSyncFixture f;
  {
    TEditBatch outer(f.Sync);
    f.Sync.DeleteLines(0, 1);
    try {
      // The exception passes through the inner level only, and that takes off its own level
      // without touching the text. The outer batch then ends normally, so A and B both stay
      // deleted.
      TEditBatch inner(f.Sync);
      f.Sync.DeleteLines(0, 1);
      throw Exception(u"handled"_qs);
    } catch (const Exception&) {
    }
    EXPECT_EQ(f.Sync.EditCount(), 1);
  }
  EXPECT_TRUE(SameLines({u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings));
}

TEST(EditSynchronizerTest, RollBackEditPutsBackTheBatchStartAtAnyDepth) {
  // Lines changed, deleted and added at the start, in the middle and at the end.
  const std::vector<std::function<void(TStringsSynchronizer&)>> edits{
      [](TStringsSynchronizer& S) { S.ReplaceLine(0, u"first"_qs); },
      [](TStringsSynchronizer& S) { S.DeleteLines(1, 3); },
      [](TStringsSynchronizer& S) { S.InsertText(9, 0, u"last"_qs); },
      [](TStringsSynchronizer& S) { S.ReplaceCode(u"all\r\nnew"_qs); },
      [](TStringsSynchronizer& S) {
        // Deletes E and turns A into xA, so the first and the last line differ while the middle is
        // unchanged.
        S.DeleteLines(4, 1);
        S.InsertText(0, 0, u"x"_qs);
      },
      [](TStringsSynchronizer&) {}};
  for (size_t i = 0; i < edits.size(); ++i) {
    TSyncFixture f;
    f.Sync.BeginEdit(false, false);
    // Two levels are open, yet the one RollBackEdit below must close both and return to the state
    // before the first.
    f.Sync.BeginEdit(false, false);
    edits[i](f.Sync);
    EXPECT_TRUE(f.Sync.RollBackEdit()) << "edit " << i;
    EXPECT_TRUE(SameLines({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings)) << "edit " << i;
    EXPECT_EQ(f.Sync.EditCount(), 0);
    EXPECT_EQ(f.Strings.Closed, 1);
    EXPECT_EQ(f.Events, (std::vector<bool>{true, false}));
    // Idle: nothing to put back.
    EXPECT_TRUE(f.Sync.RollBackEdit());
    EXPECT_EQ(f.Events.size(), 2u);
  }
}

TEST(EditSynchronizerTest, RollBackEditPutsBackTheLinesWithoutWhatHungOnTheChangedOnes) {
  // The batch keeps the lines' text only: a line the batch put in comes back as the old line
  // without the object it carries, whether the run put back is longer, shorter or as long.
  const struct {
    int Deleted;
    QStringList Inserted;
  } cases[] = {{3, {u"x"_qs, u"y"_qs}}, {2, {u"x"_qs, u"y"_qs}}, {1, {u"x"_qs, u"y"_qs}}};
  for (const auto& c : cases) {
    TSyncFixture f;
    TObject mark;
    TStringList fragment;
    fragment.AddStrings(c.Inserted);
    f.Sync.BeginEdit(false, false);
    f.Sync.DeleteLines(1, c.Deleted);
    f.Sync.InsertFragment(1, fragment);
    f.Strings.PutObject(2, &mark);
    EXPECT_TRUE(f.Sync.RollBackEdit()) << c.Deleted;
    EXPECT_TRUE(SameLines({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}, f.Strings)) << c.Deleted;
    for (int i = 0; i < f.Strings.Count(); ++i) EXPECT_EQ(f.Strings.GetObject(i), nullptr) << c.Deleted << " line " << i;
  }
}

// A synchroniser that keeps nothing of the text: a roll-back is a cancel, and says so.
class TForgetfulSynchronizer : public TEditSynchronizer {
public:
  explicit TForgetfulSynchronizer(TStrings* S) : FStrings(S) {}
  // Counts levels only and ignores both flags; it opens no bracket and raises no event.
  TStrings* BeginEdit(bool, bool) override {
    ++FDepth;
    return FStrings;
  }
  // Drops all levels at once and leaves the text as it is. The counter shows how often a failed
  // batch or a roll-back ended up here.
  void CancelEdit() override {
    FDepth = 0;
    ++Cancels;
  }
  void DeleteLines(int StartPos, int Count) override {
    // The position stays the same because each deletion moves the following lines up by one.
    for (int i = 0; i < Count; ++i) FStrings->Delete(StartPos);
  }
  // Held at 0, so an extra call cannot make the depth negative.
  void EndEdit() override { FDepth = std::max(0, FDepth - 1); }
  TStrings* GetEditBuffer() override { return FStrings; }
  bool GetEditing() override { return FDepth > 0; }
  void InsertFragment(int, const TStrings&) override {}
  void InsertText(int, int, const QString&) override {}
  void ReplaceCode(const QString&) override {}
  int Cancels = 0;

private:
  // Borrowed: the list belongs to the test and must outlive the synchroniser.
  TStrings* FStrings;
  int FDepth = 0;
};

TEST(EditSynchronizerTest, ASynchroniserWithoutTheTextCancelsTheBatchOnAFailure) {
  TStringList lines;
  lines.AddStrings(QStringList{u"A"_qs, u"B"_qs});
  TForgetfulSynchronizer sync(&lines);
  try {
    TEditBatch batch(sync);
    sync.DeleteLines(0, 1);
    throw Exception(u"command failed"_qs);
  } catch (const Exception&) {
  }
  EXPECT_FALSE(sync.Editing());
  // Exactly one cancel: the failing TEditBatch closes its batch through CancelEdit and does not
  // repeat it.
  EXPECT_EQ(sync.Cancels, 1);
  // A stays deleted, because there is no kept text from which to put it back.
  EXPECT_EQ(lines.Count(), 1);
  sync.BeginEdit(false, false);
  // The inherited RollBackEdit cancels the batch and returns false, which tells the caller that
  // the edits are still in the buffer.
  EXPECT_FALSE(sync.RollBackEdit());
  EXPECT_EQ(sync.Cancels, 2);
}

}  // namespace
}  // namespace kyx::test
