// Buffers of the stand-in IDE: bytes, readers, undoable writers, undo and redo, closing.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostPositions.h"

#include <QCoreApplication>

#include <functional>
#include <stdexcept>
#include <thread>

namespace kyx::test {
namespace {

using namespace kyx::ota;

// Reads through the public reader in pieces of three bytes, so texts longer than that take several
// calls and the position has to advance by what was really read. For the 8 bytes "ab\r\ncd\r\n"
// the calls at 0, 3 and 6 answer 3, 3 and 2, and the one at 8 answers 0, which ends the loop. A
// negative answer ends it too, so a failing reader cannot make it spin.
std::string ReadAll(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  const auto Reader = Buffer->CreateReader();
  std::string Result;
  char Chunk[3];
  for (std::int32_t Pos = 0;;) {
    const std::int32_t Read = Reader->GetText(Pos, Chunk, sizeof Chunk);
    if (Read <= 0) break;
    Result.append(Chunk, static_cast<std::size_t>(Read));
    Pos += Read;
  }
  return Result;
}

// One row of the writer table. Positions given to CopyTo and DeleteTo count bytes of the text the
// writer was opened on, not of the result, so an earlier Insert does not shift later positions.
// Whatever lies behind the last position is kept.
struct TWriterCase {
  const char* Name;
  std::function<void(IOTAEditWriter&)> Write;
  std::string Expected;
  // Marks a row whose edit has to be turned down: exactly one failure is recorded and the bytes
  // stay as they were.
  bool Refused = false;
};

using BufferTest = THostTest;

TEST_F(BufferTest, WriterTableComparesBytesAndMakesOneUndoStep) {
  // Offsets: a0 b1 \r2 \n3 c4 d5 \r6 \n7, end 8. In the row with several edits, "a" is copied, X
  // added, "b\r\n" copied up to 4, "cd" dropped up to 6, "Y\r\nZ" added, "\r" copied up to 7, "\n"
  // added, and the remaining "\n" follows by itself.
  const std::string Original = "ab\r\ncd\r\n";
  const TWriterCase Cases[] = {
      {"insert", [](IOTAEditWriter& W) { W.CopyTo(2); W.Insert("X"); }, "abX\r\ncd\r\n"},
      {"delete line", [](IOTAEditWriter& W) { W.CopyTo(4); W.DeleteTo(8); }, "ab\r\n"},
      {"delete all", [](IOTAEditWriter& W) { W.DeleteTo(INT32_MAX); }, ""},
      {"append", [](IOTAEditWriter& W) { W.CopyTo(8); W.Insert("ef"); }, "ab\r\ncd\r\nef"},
      {"utf-8 first", [](IOTAEditWriter& W) { W.Insert("\xC3\xA4"); }, "\xC3\xA4" "ab\r\ncd\r\n"},
      {"several edits apart, line breaks among them",
       [](IOTAEditWriter& W) { W.CopyTo(1); W.Insert("X"); W.CopyTo(4); W.DeleteTo(6); W.Insert("Y\r\nZ"); W.CopyTo(7); W.Insert("\n"); },
       "aXb\r\nY\r\nZ\r\n\n"},
      {"a line break split by an edit", [](IOTAEditWriter& W) { W.CopyTo(3); W.Insert("\r\n"); W.CopyTo(7); W.DeleteTo(8); }, "ab\r\r\n\ncd\r"},
      {"bytes replaced by the same bytes", [](IOTAEditWriter& W) { W.CopyTo(1); W.DeleteTo(2); W.Insert("b"); }, Original},
      {"copy alone", [](IOTAEditWriter& W) { W.CopyTo(2); }, Original},
      {"backward", [](IOTAEditWriter& W) { W.CopyTo(4); W.CopyTo(1); }, Original, true},
  };
  for (const TWriterCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A host per row, so the undo counter, journal and failures of one row cannot leak into the
    // next.
    kyx::ota::host::TToolsAPIHost Fresh;
    const auto Buffer = Fresh.OpenBuffer(QStringLiteral("U.pas"), Original);
    // Opening a buffer writes journal entries of its own; they are dropped so that the comparisons
    // below see just the edit.
    Fresh.ClearJournal();
    {
      // The writer lives in its own block because its edits reach the buffer when it is released.
      // Checked inside the block, the buffer would still hold the old bytes.
      const auto Writer = Buffer->CreateUndoableWriter();
      ASSERT_TRUE(Writer);
      Case.Write(*Writer);
    }
    EXPECT_EQ(Fresh.BufferBytes(Buffer), Case.Expected);
    EXPECT_EQ(ReadAll(Buffer), Case.Expected);
    // The line index follows the edits made in place.
    const auto LinesOf = [](const std::string& Bytes) { return static_cast<std::int32_t>(kyx::ota::host::SplitLines(Bytes).size()); };
    EXPECT_EQ(Buffer->GetLinesInBuffer(), LinesOf(Case.Expected));
    const QStringList Failures = Fresh.TakeFailures();
    EXPECT_EQ(Failures.size(), Case.Refused ? 1 : 0) << Failures.join(QLatin1Char('\n')).toStdString();
    // Whether something changed is decided by comparing bytes, not by whether calls were made:
    // deleting "b" and inserting "b" again leaves no undo step, no Modified and nothing to undo.
    // The refused row takes this path as well.
    if (Case.Expected == Original) {
      EXPECT_EQ(Fresh.Counter(QStringLiteral("undo steps")), 0);
      EXPECT_TRUE(Fresh.Journal().isEmpty()) << Fresh.Journal().join(QLatin1Char('\n')).toStdString();
      EXPECT_FALSE(Buffer->Undo());
      continue;
    }
    EXPECT_EQ(Fresh.Counter(QStringLiteral("undo steps")), 1);
    EXPECT_EQ(Fresh.Journal(), QStringList({QStringLiteral("Editor Modified U.pas"), QStringLiteral("Module Modified U.pas")}));
    ASSERT_TRUE(Buffer->Undo());
    EXPECT_EQ(Fresh.BufferBytes(Buffer), Original);
    EXPECT_EQ(Buffer->GetLinesInBuffer(), LinesOf(Original));
    // A second Undo has nothing left to take back, which shows that even the row with several
    // edits made a single step.
    EXPECT_FALSE(Buffer->Undo());
    ASSERT_TRUE(Buffer->Redo());
    EXPECT_EQ(Fresh.BufferBytes(Buffer), Case.Expected);
    EXPECT_EQ(Buffer->GetLinesInBuffer(), LinesOf(Case.Expected));
    EXPECT_FALSE(Buffer->Redo());
  }
}

TEST_F(BufferTest, ReadOnlyBufferRefusesWritesAndKeepsItsBytes) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  Buffer->SetIsReadOnly(true);
  // The writer is a temporary, released at the end of this statement, so its commit has been tried
  // before the next line looks for the failure.
  Buffer->CreateUndoableWriter()->Insert("X");
  ExpectFailure(QStringLiteral("read-only"));
  EXPECT_EQ(Host.BufferBytes(Buffer), "ab");
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), 0);
}

TEST_F(BufferTest, TypingIntoAReadOnlyBufferIsRefused) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  Buffer->SetIsReadOnly(true);
  // Cleared after the read-only switch, so the empty journal expected below speaks for the typing
  // alone.
  Host.ClearJournal();
  Host.TypeText(Buffer, "X");
  ExpectFailure(QStringLiteral("TypeText on the read-only buffer U.pas"));
  EXPECT_EQ(Host.BufferBytes(Buffer), "ab");
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), 0);
  EXPECT_TRUE(Host.Journal().isEmpty()) << Host.Journal().join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(Buffer->IsModified());
}

TEST_F(BufferTest, WriterOverALaterChangeIsRefused) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  auto Stale = Buffer->CreateUndoableWriter();
  Stale->Insert("1");
  Buffer->CreateUndoableWriter()->Insert("2");
  // The commit happens here. Stale was opened on "ab", but the second writer has since made it
  // "2ab", so its positions no longer fit the text. It is refused whole, and the later change
  // stays.
  Stale.reset();
  ExpectFailure(QStringLiteral("committed over a change"));
  EXPECT_EQ(Host.BufferBytes(Buffer), "2ab");
}

TEST_F(BufferTest, ReaderAnswersFewerBytesOnlyAtTheEnd) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "abcdef");
  const auto Reader = Buffer->CreateReader();
  char Out[8] = {};
  EXPECT_EQ(Reader->GetText(2, Out, 3), 3);
  EXPECT_EQ(std::string(Out, 3), "cde");
  // Two bytes, "ef", are left from 4, so a request for eight answers 2. At the end (6) and far
  // beyond it (60) the answer is 0 without a failure; just the negative position counts as an
  // error.
  EXPECT_EQ(Reader->GetText(4, Out, 8), 2);
  EXPECT_EQ(Reader->GetText(6, Out, 8), 0);
  EXPECT_EQ(Reader->GetText(60, Out, 8), 0);
  EXPECT_EQ(Reader->GetText(-1, Out, 8), -1);
  ExpectFailure(QStringLiteral("bad argument"));
  // Five calls were made but four are expected: the refused one is not counted as a read.
  EXPECT_EQ(Host.Counter(QStringLiteral("reads")), 4);
}

TEST_F(BufferTest, ReaderCountHookIsSeenOnce) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "abcdef");
  // Makes the next read answer 2 although six bytes are there, a short count in mid-text. It is
  // used up by that one read, so the same request then gets all 6.
  Host.SetReaderCountHook(2);
  const auto Reader = Buffer->CreateReader();
  char Out[8];
  EXPECT_EQ(Reader->GetText(0, Out, 8), 2);
  EXPECT_EQ(Reader->GetText(0, Out, 8), 6);
}

// The IDE's undo grouping, switched on: the writers of one command (until control returns to the
// event loop) are one undo step, taken back and redone whole; the next command's writer, typing
// and an undo each start a step of their own.
TEST_F(BufferTest, WritersOfOneCommandAreOneUndoStepUntilTheEventLoopRuns) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "one\r\ntwo\r\nthree\r\n");
  // The writer is released when the lambda returns, so each call is one complete commit, and At
  // counts in the text as the previous call left it.
  const auto Write = [&](std::int32_t At, const char* Text) {
    const auto Writer = Buffer->CreateUndoableWriter();
    Writer->CopyTo(At);
    Writer->Insert(Text);
  };
  // Off (the default): each writer is a step of its own.
  Write(0, "[0]");
  // Position 3 is just behind the "[0]" already inserted, giving "[0][1]one"; the first Undo takes
  // away "[1]" alone.
  Write(3, "[1]");
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), "[0]one\r\ntwo\r\nthree\r\n");
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), "one\r\ntwo\r\nthree\r\n");
  Host.SetUndoGrouping(true);
  // The counter also holds the two steps made before grouping, so the checks below count from
  // here.
  const std::int32_t Steps = Host.Counter(QStringLiteral("undo steps"));
  // One command: a heading changed in two places, the second before the first.
  Write(10, "[b]");
  // Writing the later place first keeps both offsets valid: 10 is the start of "three" only as
  // long as nothing has been inserted before it.
  Write(0, "[a]");
  EXPECT_EQ(Host.BufferBytes(Buffer), "[a]one\r\ntwo\r\n[b]three\r\n");
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  // Returning to the event loop is what ends the command; without this line "[c]" would join the
  // step of "[a]" and "[b]".
  QCoreApplication::processEvents();
  // The next command.
  Write(0, "[c]");
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 2);
  // Typed text never joins a command's step, nor a writer the typing.
  Host.TypeText(Buffer, "x");
  Write(0, "[d]");
  // The four steps are "[a]" with "[b]", then "[c]", "x" and "[d]". The three undos below remove
  // the last three in reverse order, and the fourth takes both insertions of the first command at
  // once.
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 4);
  EXPECT_EQ(Host.BufferBytes(Buffer), "[d]x[c][a]one\r\ntwo\r\n[b]three\r\n");
  ASSERT_TRUE(Buffer->Undo());
  ASSERT_TRUE(Buffer->Undo());
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), "[a]one\r\ntwo\r\n[b]three\r\n");
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), "one\r\ntwo\r\nthree\r\n");
  EXPECT_FALSE(Buffer->Undo());
  ASSERT_TRUE(Buffer->Redo());
  EXPECT_EQ(Host.BufferBytes(Buffer), "[a]one\r\ntwo\r\n[b]three\r\n");
  // A writer after an undo, in the same turn of the event loop, is a step of its own.
  ASSERT_TRUE(Buffer->Undo());
  Write(0, "[e]");
  // Joins the step that "[e]" has just opened, which is why a single Undo below removes both.
  Write(3, "[f]");
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(BufferTest, TypedTextIsOneUndoStepAndMovesTheCursor) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab\r\ncd");
  const auto View = Buffer->TopView();
  // Cursor positions are column first, then line, both counted from 1: {2, 2} lies between "c" and
  // "d". Two typed characters move it to column 4.
  View->SetCursorPos({2, 2});
  Host.TypeText(Buffer, "xy");
  EXPECT_EQ(Host.BufferBytes(Buffer), "ab\r\ncxyd");
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{4, 2}));
  // Column 5 is past the end of "ab", so typing fills columns 3 and 4 with spaces and puts "!" in
  // column 5. The filling belongs to the same undo step, hence two undos for the two typings.
  View->SetCursorPos({5, 1});
  Host.TypeText(Buffer, "!");
  EXPECT_EQ(Host.BufferBytes(Buffer), "ab  !\r\ncxyd");
  ASSERT_TRUE(Buffer->Undo());
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), "ab\r\ncd");
  EXPECT_EQ(Host.Counter(QStringLiteral("undos")), 2);
}

TEST_F(BufferTest, CallFromAnotherThreadIsRecordedAndAnsweredNull) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  // Starts out holding a real reader, so the null expected below can only come from the call in
  // the thread. The join makes sure that the assignment is finished before it is read.
  std::shared_ptr<IOTAEditReader> Reader = Buffer->CreateReader();
  std::thread([&] { Reader = Buffer->CreateReader(); }).join();
  EXPECT_EQ(Reader, nullptr);
  ExpectFailure(QStringLiteral("CreateReader called outside the main thread"));
}

TEST_F(BufferTest, BufferHeldAfterItsCloseAnswersEmptyAndRecordsEachCall) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  // Has to be fetched while the buffer is open; the view is then held past the close just like the
  // buffer.
  const auto View = Buffer->TopView();
  Host.CloseBuffer(Buffer);
  EXPECT_EQ(Buffer->FileName(), QString());
  EXPECT_EQ(Buffer->CreateReader(), nullptr);
  EXPECT_EQ(Buffer->CreateUndoableWriter(), nullptr);
  EXPECT_EQ(Buffer->GetLinesInBuffer(), 0);
  // A position answers -1 here, since 0 would be a valid offset. This is the last of the five
  // calls, each of which must leave its own failure.
  EXPECT_EQ(View->CharPosToPos({0, 1}), -1);
  const QStringList Failures = Host.TakeFailures();
  ASSERT_EQ(Failures.size(), 5) << Failures.join(QLatin1Char('\n')).toStdString();
  for (const QString& Failure : Failures) EXPECT_TRUE(Failure.contains(QStringLiteral("closed buffer U.pas")));
}

// A notifier that logs what it is told and counts its releases.
class TLogNotifier final : public IOTAEditorNotifier {
 public:
  // Keeps a reference, so the list has to outlive the last call the host makes to this notifier,
  // Destroyed included.
  explicit TLogNotifier(QStringList& Log) : FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    // The result is an untyped pointer, so the cast fixes which part of the object its address
    // means, the same one for all three ids.
    return SameInterfaceId(Id, IOTAEditorNotifier::IID) || SameInterfaceId(Id, IOTANotifier::IID) ||
                   SameInterfaceId(Id, IInterface::IID)
               ? static_cast<IOTAEditorNotifier*>(this)
               : nullptr;
  }
  void Destroyed() override { FLog << QStringLiteral("Destroyed"); }
  void Modified() override { FLog << QStringLiteral("Modified"); }
  void ViewNotification(const std::shared_ptr<IOTAEditView>&, TOperation Operation) override {
    FLog << QStringLiteral("ViewNotification %1").arg(Operation == opInsert ? "opInsert" : "opRemove");
  }
  void ViewActivated(const std::shared_ptr<IOTAEditView>&) override { FLog << QStringLiteral("ViewActivated"); }

 private:
  QStringList& FLog;
};

TEST_F(BufferTest, JournalOfWriterUndoAndCloseIsInOrder) {
  QStringList Log;
  // Opened first so that another view remains when U.pas closes; that is where the final
  // ViewActivated of A.pas comes from.
  const auto Other = Host.OpenBuffer(QStringLiteral("/p/A.pas"), "");
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U.pas"), "ab");
  const std::int32_t Index = Buffer->AddNotifier(std::make_shared<TLogNotifier>(Log));
  EXPECT_EQ(Index, 0);
  Buffer->CreateUndoableWriter()->Insert("x");
  // An undo is announced like an edit, so the journal shows the Modified pair twice, the editor's
  // before the module's.
  Buffer->Undo();
  Host.CloseBuffer(Buffer);
  EXPECT_EQ(Host.Journal(), QStringList({
                                QStringLiteral("IDE FileNotification ofnFileOpened A.pas"),
                                QStringLiteral("Editor ViewNotification opInsert A.pas"),
                                QStringLiteral("Editor ViewActivated A.pas"),
                                QStringLiteral("IDE FileNotification ofnFileOpened U.pas"),
                                QStringLiteral("Editor ViewNotification opInsert U.pas"),
                                QStringLiteral("Editor ViewActivated U.pas"),
                                QStringLiteral("Editor Modified U.pas"),
                                QStringLiteral("Module Modified U.pas"),
                                QStringLiteral("Editor Modified U.pas"),
                                QStringLiteral("Module Modified U.pas"),
                                QStringLiteral("IDE FileNotification ofnFileClosing U.pas"),
                                QStringLiteral("Editor ViewNotification opRemove U.pas"),
                                QStringLiteral("Editor Destroyed U.pas"),
                                QStringLiteral("Module Destroyed U.pas"),
                                QStringLiteral("Editor ViewActivated A.pas"),
                            }));
  // Registered after the opening, the notifier hears neither opInsert nor the first activation,
  // and the closing activation belongs to A.pas. The view's removal comes before Destroyed.
  EXPECT_EQ(Log, QStringList({QStringLiteral("Modified"), QStringLiteral("Modified"),
                              QStringLiteral("ViewNotification opRemove"), QStringLiteral("Destroyed")}));
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

TEST_F(BufferTest, NotifierLeftRegisteredShowsAndShutDownReleasesItOnce) {
  QStringList Log;
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  auto Notifier = std::make_shared<TLogNotifier>(Log);
  std::weak_ptr<TLogNotifier> Watch = Notifier;
  Buffer->AddNotifier(Notifier);
  // Leaves the host as the sole owner, so Watch expires exactly when the host lets go.
  Notifier.reset();
  EXPECT_EQ(Host.Leftovers(), QStringList({QStringLiteral("editor notifier 0 on U.pas")}));
  Host.ShutDown();
  // Shutting down again must be harmless: the log still holds one Destroyed.
  Host.ShutDown();
  EXPECT_EQ(Log, QStringList({QStringLiteral("Destroyed")}));
  EXPECT_TRUE(Watch.expired());
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

TEST_F(BufferTest, RemovedNotifierIsReleasedAtOnce) {
  QStringList Log;
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  auto Notifier = std::make_shared<TLogNotifier>(Log);
  std::weak_ptr<TLogNotifier> Watch = Notifier;
  const std::int32_t Index = Buffer->AddNotifier(Notifier);
  Notifier.reset();
  Buffer->RemoveNotifier(Index);
  EXPECT_TRUE(Watch.expired());
  // The index is not valid any more after the removal; using it again is recorded as a failure.
  Buffer->RemoveNotifier(Index);
  ExpectFailure(QStringLiteral("unknown index 0"));
}

TEST_F(BufferTest, SupportsAnswersTheInterfaceOrNull) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  const std::shared_ptr<IInterface> Any = Buffer;
  EXPECT_EQ(Supports<IOTAEditBuffer>(Any).get(), Buffer.get());
  EXPECT_EQ(Supports<IOTAEditView>(Any), nullptr);
  // A null pointer going in gives null back, so callers can pass on a lookup's result without
  // testing it first.
  EXPECT_EQ(Supports<IOTAEditView>(std::shared_ptr<IInterface>()), nullptr);
  EXPECT_EQ(FileNotificationName(ofnPackageUninstalled), QStringLiteral("ofnPackageUninstalled"));
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

using namespace kyx::ota;

// Raises from Modified.
class TRaisingNotifier final : public IOTAEditorNotifier {
 public:
  void* QueryInterface(const char*) override { return nullptr; }
  void Modified() override { throw std::runtime_error("add-in fault"); }
  void ViewNotification(const std::shared_ptr<IOTAEditView>&, TOperation) override {}
  void ViewActivated(const std::shared_ptr<IOTAEditView>&) override {}
};

using BufferEdgeTest = THostTest;

TEST_F(BufferEdgeTest, NotifierThatRaisesIsRecordedAndTheChangeStands) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  Buffer->AddNotifier(std::make_shared<TRaisingNotifier>());
  // Modified throws while the writer is being released. An exception leaving a destructor would
  // end the program, so the host has to catch it and record it; the bytes are already in place by
  // then.
  Buffer->CreateUndoableWriter()->Insert("x");
  ExpectFailure(QStringLiteral("a notifier raised during Editor Modified"));
  EXPECT_EQ(Host.BufferBytes(Buffer), "xab");
}

TEST_F(BufferEdgeTest, WriterReleasedAfterTheCloseCommitsNothingAndIsRecorded) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "ab");
  auto Writer = Buffer->CreateUndoableWriter();
  Writer->Insert("x");
  Host.CloseBuffer(Buffer);
  // The buffer closed with this edit still pending. The release finds nothing to write to, records
  // that, and does not count as a commit.
  Writer.reset();
  ExpectFailure(QStringLiteral("the writer's commit on the closed buffer U.pas"));
  EXPECT_EQ(Host.Counter(QStringLiteral("writer commits")), 0);
}

TEST_F(BufferEdgeTest, TypingAfterAnUndoTookTheCursorsLineAwayTypesOnTheLastLine) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), "a");
  Buffer->CreateUndoableWriter()->Insert("x\ny\n");
  Buffer->TopView()->SetCursorPos({1, 3});
  ASSERT_TRUE(Buffer->Undo());
  Host.TypeText(Buffer, "z");
  EXPECT_EQ(Host.BufferBytes(Buffer), "za");
}

TEST_F(BufferEdgeTest, BufferOutlivingTheHostAnswersEmpty) {
  std::shared_ptr<IOTAEditBuffer> Buffer;
  {
    // Destroyed at the end of the block while Buffer still holds the object, whose calls then have
    // to answer empty without reaching for the host.
    kyx::ota::host::TToolsAPIHost Gone;
    Buffer = Gone.OpenBuffer(QStringLiteral("U.pas"), "ab");
  }
  EXPECT_EQ(Buffer->CreateReader(), nullptr);
  EXPECT_EQ(Buffer->GetLinesInBuffer(), 0);
}

}  // namespace
}  // namespace kyx::test
