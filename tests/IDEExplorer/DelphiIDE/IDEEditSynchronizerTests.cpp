// The edit synchroniser over a stand-in IDE buffer: each write byte for byte with its undo
// steps and the mirror in step, the batches and their refusals, and the undo state of the last
// batch.
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"

#include "DelphiIDETestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/KyxD7MsgSrv.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "Common/JarnexLog.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace kyx;
using namespace kyx::ota;

// Splitting goes through TStringList, so expected text is cut into lines by the list class and not
// by a second splitter written for the test.
QStringList Lines(const QString& Text) {
  TStringList List;
  List.SetText(Text);
  QStringList Result;
  for (int I = 0; I < List.Count(); ++I) Result << List.Get(I);
  return Result;
}

QStringList Lines(const TStrings& Strings) {
  QStringList Result;
  for (int I = 0; I < Strings.Count(); ++I) Result << Strings.Get(I);
  return Result;
}

// A fragment of the given lines (UTF-8), alive for the statement that makes it.
struct Fragment {
  // Items are decoded as UTF-8, which lets a case spell non-ASCII text as escaped bytes, such as
  // \xc3\xa4 for one character.
  Fragment(std::initializer_list<const char*> Items) {
    for (const char* Item : Items) List.Add(QString::fromUtf8(Item));
  }
  // Returns a reference into this object, so the temporary has to outlive the use. Passing
  // Fragment({"X"}) straight to a write is fine; binding the result to a named reference would
  // leave it dangling after the statement.
  operator const TStrings&() const { return List; }
  TStringList List;
};

// Counts DoModifyingBuffer; can claim an out-of-date parse.
class TCountingSynchronizer : public TIDEEditSynchronizer {
 public:
  // Does not call the inherited method, so in these tests a notification has no effect beyond the
  // count.
  void DoModifyingBuffer() override { ++Modifying; }
  // Replaces the inherited check by a flag, so a test can bring about the out-of-sync refusal
  // without having to produce a stale parse.
  bool IsEditorDirty() override { return Dirty; }
  int Modifying = 0;
  bool Dirty = false;
};

// Adds a synchroniser to the host fixture. BeginEdit is given no buffer, so the buffer a batch
// works on depends on what the test last opened in Host or switched to.
class IDEEditSynchronizerTest : public kyx::test::OTAUtilsTest {
 protected:
  // The synchroniser goes first, while the base fixture is still set up, so that whatever it holds
  // from the host is let go before the base teardown. The message server is global and one test
  // installs its own, so it is reset here for the next test.
  void TearDown() override {
    Sync.reset();
    SetKyxMessageServer(nullptr);
    OTAUtilsTest::TearDown();
  }
  // The default name ends in .pas on purpose: a batch begun with (false, false) is refused for
  // /p/readme.txt, as a later test shows.
  std::shared_ptr<IOTAEditBuffer> Open(const std::string& Bytes, const QString& Name = QStringLiteral("/p/U.pas")) {
    return Host.OpenBuffer(Name, Bytes);
  }
  std::string Bytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const { return Host.BufferBytes(Buffer); }
  // A running total kept by the host, so tests take it before and after a write and compare the
  // difference.
  int Steps() const { return Host.Counter(QStringLiteral("undo steps")); }
  // The mirror equals the buffer split into lines.
  void ExpectMirrorInStep(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
    // Compares lines, not bytes, so the kind of break and a final break do not show here. Tests
    // that care about those also compare Bytes.
    EXPECT_EQ(Lines(*Sync->EditBuffer()), Lines(QString::fromStdString(Bytes(Buffer))));
  }

  kyx::test::TParsedUnits Units;
  std::unique_ptr<TCountingSynchronizer> Sync = std::make_unique<TCountingSynchronizer>();
};

// One write on a fresh buffer. Steps is the number of undo steps that the write itself may add,
// not counting the batch around it.
struct TWriteCase {
  const char* Name;
  std::string Before;
  std::function<void(TIDEEditSynchronizer&)> Write;
  std::string After;
  int Steps;
};

TEST_F(IDEEditSynchronizerTest, EachWriteLandsInTheBufferAsUndoableStepsWithTheMirrorInStep) {
  // The rows also fix the final break. ReplaceCode follows the old text, so "P\r\nQ\r\n" over
  // "A\r\nB" ends without a break and over "A\r\nB\r\n" with one. ReplaceLines through an unbroken
  // last line does end the new line with a break, and deleting that line keeps the break before
  // it.
  const TWriteCase Cases[] = {
      {"delete through a last line without break", "A\r\nB\r\nC", [](TIDEEditSynchronizer& S) { S.DeleteLines(2, 1); },
       "A\r\nB\r\n", 1},
      {"delete the last line before a final break", "A\r\nB\r\n", [](TIDEEditSynchronizer& S) { S.DeleteLines(1, 1); },
       "A\r\n", 1},
      {"delete two middle lines", "A\r\nB\r\nC\r\nD", [](TIDEEditSynchronizer& S) { S.DeleteLines(1, 2); }, "A\r\nD", 1},
      {"insert inside", "A\r\nB\r\nC", [](TIDEEditSynchronizer& S) { S.InsertFragment(2, Fragment({"X"})); },
       "A\r\nB\r\nX\r\nC", 1},
      {"insert one past the end", "A\r\nB\r\nC", [](TIDEEditSynchronizer& S) { S.InsertFragment(3, Fragment({"X"})); },
       "A\r\nB\r\nC\r\nX\r\n", 2},
      {"insert two past the end", "A\r\nB\r\nC", [](TIDEEditSynchronizer& S) { S.InsertFragment(4, Fragment({"X"})); },
       "A\r\nB\r\nC\r\n\r\nX\r\n", 3},
      {"insert at the top", "A\r\nB\r\nC", [](TIDEEditSynchronizer& S) { S.InsertFragment(0, Fragment({"X", "Y"})); },
       "X\r\nY\r\nA\r\nB\r\nC", 1},
      {"insert into an empty buffer", "", [](TIDEEditSynchronizer& S) { S.InsertFragment(0, Fragment({"X"})); }, "X\r\n", 1},
      {"insert non-ASCII", "A\r\nB", [](TIDEEditSynchronizer& S) { S.InsertFragment(1, Fragment({"\xc3\xa4\xc3\xb6"})); },
       "A\r\n\xc3\xa4\xc3\xb6\r\nB", 1},
      {"replace all", "A\r\nB", [](TIDEEditSynchronizer& S) { S.ReplaceCode(QStringLiteral("P\r\nQ\r\n")); }, "P\r\nQ", 1},
      {"replace all keeps the final break", "A\r\nB\r\n",
       [](TIDEEditSynchronizer& S) { S.ReplaceCode(QStringLiteral("P\r\nQ\r\n")); }, "P\r\nQ\r\n", 1},
      {"replace two middle lines by three", "A\r\nB\r\nC\r\nD",
       [](TIDEEditSynchronizer& S) { S.ReplaceLines(1, 2, Fragment({"X", "Y", "Z"})); }, "A\r\nX\r\nY\r\nZ\r\nD", 1},
      {"replace through a last line without break", "A\r\nB\r\nC",
       [](TIDEEditSynchronizer& S) { S.ReplaceLines(1, 2, Fragment({"X"})); }, "A\r\nX\r\n", 1},
      {"replace the first line by two", "A\r\nB",
       [](TIDEEditSynchronizer& S) { S.ReplaceLines(0, 1, Fragment({"X", "\xc3\xa4"})); }, "X\r\n\xc3\xa4\r\nB", 1},
      {"replace no line: an insertion", "A\r\nB\r\nC",
       [](TIDEEditSynchronizer& S) { S.ReplaceLines(1, 0, Fragment({"X"})); }, "A\r\nX\r\nB\r\nC", 1},
      {"replace by nothing: a deletion", "A\r\nB\r\nC", [](TIDEEditSynchronizer& S) { S.ReplaceLines(1, 1, TStringList()); },
       "A\r\nC", 1},
      {"replace past the end appends as an insertion does", "A\r\nB",
       [](TIDEEditSynchronizer& S) { S.ReplaceLines(3, 1, Fragment({"X"})); }, "A\r\nB\r\n\r\nX\r\n", 3},
      {"replace one line", "A\r\nB\r\nC", [](TIDEEditSynchronizer& S) { S.ReplaceLine(1, QStringLiteral("X")); },
       "A\r\nX\r\nC", 1},
      // A buffer with LF breaks keeps them: the lines written take the break of the first line.
      {"insert inside LF", "A\nB\nC", [](TIDEEditSynchronizer& S) { S.InsertFragment(2, Fragment({"X", "Y"})); },
       "A\nB\nX\nY\nC", 1},
      {"insert past the end of LF", "A\nB", [](TIDEEditSynchronizer& S) { S.InsertFragment(3, Fragment({"X"})); },
       "A\nB\n\nX\n", 3},
      {"replace in LF", "A\nB\nC\nD", [](TIDEEditSynchronizer& S) { S.ReplaceLines(1, 2, Fragment({"X", "Y", "Z"})); },
       "A\nX\nY\nZ\nD", 1},
      {"replace one line of LF", "A\nB\nC", [](TIDEEditSynchronizer& S) { S.ReplaceLine(1, QStringLiteral("X")); },
       "A\nX\nC", 1},
      {"replace all of LF", "A\nB", [](TIDEEditSynchronizer& S) { S.ReplaceCode(QStringLiteral("P\r\nQ\r\n")); }, "P\nQ", 1},
      {"replace all of LF keeps the final break", "A\nB\n",
       [](TIDEEditSynchronizer& S) { S.ReplaceCode(QStringLiteral("P\r\nQ\r\n")); }, "P\nQ\n", 1},
      {"a first break decides", "A\r\nB\nC", [](TIDEEditSynchronizer& S) { S.InsertFragment(1, Fragment({"X"})); },
       "A\r\nX\r\nB\nC", 1},
  };
  for (const TWriteCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new synchroniser per case, so that no mirror, batch depth or undo state carries over from
    // the row before.
    Sync = std::make_unique<TCountingSynchronizer>();
    const auto Buffer = Open(Case.Before);
    Sync->BeginEdit(false, false);
    // Taken after BeginEdit, so the difference covers the write alone.
    const int Before = Steps();
    Case.Write(*Sync);
    EXPECT_EQ(Bytes(Buffer), Case.After);
    EXPECT_EQ(Steps() - Before, Case.Steps);
    // Checked while the batch is open, because ending it empties the mirror.
    ExpectMirrorInStep(Buffer);
    Sync->EndEdit();
    EXPECT_TRUE(Sync->EditBuffer()->Count() == 0);
    // The next row opens its text under the same file name, so this buffer has to go first.
    Host.CloseBuffer(Buffer);
  }
}

// Position 5 on three lines is one further than the deepest insertion in the table above. The
// third break is still written, then the write throws instead of inserting X.
TEST_F(IDEEditSynchronizerTest, InsertFragmentGivesUpAfterTheThirdAppendedBreak) {
  const auto Buffer = Open("A\r\nB\r\nC");
  TEditBatch Batch(*Sync);
  const int Before = Steps();
  try {
    Sync->InsertFragment(5, Fragment({"X"}));
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Unable to synchronize with IDE edit buffer"));
  }
  // The breaks appended before the exception are still in the buffer at this point; the write does
  // not take them back itself.
  EXPECT_EQ(Bytes(Buffer), "A\r\nB\r\nC\r\n\r\n\r\n");
  EXPECT_EQ(Steps() - Before, 3);
  // Batch is declared outside the try block, so catching the exception does not end it.
  EXPECT_TRUE(Sync->Editing());
}

TEST_F(IDEEditSynchronizerTest, DeletingBeyondTheLastLineNoticesOnTheBusPerMissingLine) {
  const auto Buffer = Open("A\r\nB");
  TScriptedAnswerer Answerer;
  {
    TEditBatch Batch(*Sync);
    Sync->DeleteLines(1, 2);
  }
  EXPECT_EQ(Bytes(Buffer), "A\r\n");
  EXPECT_EQ(Answerer.Messages(),
            QStringList{QStringLiteral("Info: Deleting beyond last line in edit buffer\r<last line in buffer>\rA")});
  EXPECT_TRUE(Answerer.Failures().isEmpty());
}

TEST_F(IDEEditSynchronizerTest, InsertTextWritesAtThePositionOrOverAStreamBlock) {
  struct TCase {
    const char* Name;
    std::string Before;
    int Line, Column;
    const char* Text;
    std::optional<TOTABlockType> Block;  // over "BB" of line 2
    std::string After;
  };
  // In the last row column 1 lies after the first character, although that character takes two
  // bytes in the buffer, so columns count characters and not bytes.
  const TCase Cases[] = {
      {"at a position", "A\r\nBB\r\n", 1, 1, "ZZ", std::nullopt, "A\r\nBZZB\r\n"},
      {"over a stream block, position ignored", "A\r\nBB\r\n", 0, 0, "ZZ", btNonInclusive, "A\r\nZZ\r\n"},
      {"a column block deletes nothing", "A\r\nBB\r\n", 1, 0, "ZZ", btColumn, "A\r\nZZBB\r\n"},
      {"after a non-ASCII character", "\xc3\xa4" "b", 0, 1, "x", std::nullopt, "\xc3\xa4x" "b"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto Buffer = Open(Case.Before);
    const auto View = Buffer->TopView();
    if (Case.Block) {
      const auto Block = View->Block();
      Block->SetStyle(*Case.Block);
      View->SetCursorPos({1, 2});
      Block->BeginBlock();
      View->SetCursorPos({3, 2});
      Block->EndBlock();
      Block->SetVisible(true);
    }
    View->SetCursorPos({2, 1});
    const int Before = Steps();
    {
      TEditBatch Batch(*Sync);
      Sync->InsertText(Case.Line, Case.Column, QString::fromUtf8(Case.Text));
    }
    EXPECT_EQ(Bytes(Buffer), Case.After);
    // Holds for the stream block too: removing the selected text and writing the new text form a
    // single step.
    EXPECT_EQ(Steps() - Before, 1);
    EXPECT_EQ(View->CursorPos(), (TOTAEditPos{2 + static_cast<int>(QString::fromUtf8(Case.Text).size()), 1}));
    Host.CloseBuffer(Buffer);
  }
}

// The outermost BeginEdit reads the buffer; the nested one returns the same mirror without
// reading. Ending the inner batch only lowers the depth, and ending the outer one clears the
// mirror.
TEST_F(IDEEditSynchronizerTest, NestedBatchesShareOneReadAndNotifyOnceAtTheFirstWrite) {
  const auto Buffer = Open("A\r\nB\r\nC");
  const int Reads = Host.Counter(QStringLiteral("reads"));
  TStrings* Outer = Sync->BeginEdit(false, false);
  const int ReadsOfBatch = Host.Counter(QStringLiteral("reads")) - Reads;
  EXPECT_GT(ReadsOfBatch, 0);
  EXPECT_EQ(Lines(*Outer), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(Sync->BeginEdit(false, false), Outer);
  EXPECT_EQ(Host.Counter(QStringLiteral("reads")) - Reads, ReadsOfBatch);
  // The mirror runs through X A B C, then A B C, then Q, which is why one line is left after the
  // inner EndEdit.
  Sync->InsertFragment(0, Fragment({"X"}));
  Sync->DeleteLines(0, 1);
  Sync->ReplaceCode(QStringLiteral("Q"));
  // Three writes, one notification: it belongs to the batch and not to the single write.
  EXPECT_EQ(Sync->Modifying, 1);
  Sync->EndEdit();
  EXPECT_TRUE(Sync->Editing());
  EXPECT_EQ(Outer->Count(), 1);
  Sync->EndEdit();
  EXPECT_FALSE(Sync->Editing());
  EXPECT_EQ(Outer->Count(), 0);
  Sync->EndEdit();  // idle: nothing
  EXPECT_EQ(Sync->EditCount(), 0);

  { TEditBatch Batch(*Sync); }
  // The batch just before wrote nothing, so the count stays at 1. Opening a batch does not notify
  // by itself.
  EXPECT_EQ(Sync->Modifying, 1);
}

TEST_F(IDEEditSynchronizerTest, ANulCharacterRefusesTheBatchNamingWhereTheTextWasCut) {
  // The length is given because a std::string made from the literal alone would stop at the NUL.
  // The ten bytes put it after "CC" on the third line, hence "3 : 3" in the message, with both
  // numbers one-based.
  Open(std::string("A\r\nB\r\nCC\0D", 10));
  try {
    Sync->BeginEdit(false, false);
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(),
              QStringLiteral("Kyx cannot edit source.\rDelphi Editor Buffer contains bad #0 character in line 3 : 3."));
  }
  // A BeginEdit that throws leaves no open batch and an empty mirror, so the caller must not
  // balance it with EndEdit.
  EXPECT_FALSE(Sync->Editing());
  EXPECT_EQ(Sync->EditBuffer()->Count(), 0);
  EXPECT_FALSE(Sync->GetEditing());
}

// EAbort is the exception that ends an operation without an error report. It is used here for a
// file name that is not accepted and for a source that is out of step with its parse.
TEST_F(IDEEditSynchronizerTest, RefusalsEndSilentlyAndLeaveNoBatch) {
  SetKyxMessageServer(std::make_unique<TKyxD7MessageServer>());
  Open("x", QStringLiteral("/p/readme.txt"));
  EXPECT_THROW(Sync->BeginEdit(false, false), EAbort);
  EXPECT_FALSE(Sync->Editing());
  // With the second argument true the same text file is accepted, so that argument lifts the check
  // on the file name.
  EXPECT_NO_THROW(Sync->BeginEdit(false, true));
  EXPECT_TRUE(Sync->Editing());
  // Closes the batch, so that the next BeginEdit is an outermost one again and makes its checks.
  Sync->CancelEdit();

  Open("unit U; end.");
  Sync->Dirty = true;
  EXPECT_THROW(Sync->BeginEdit(false, false), EAbort);
  EXPECT_FALSE(Sync->Editing());
  const auto Messages = Host.Messages();
  // Exactly one message, from the out-of-sync refusal. The refusal of the text file left nothing
  // in the host's list.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Text, QStringLiteral("Explorer not in sync with modified source. Editing aborted"));
  EXPECT_EQ(Messages[0].Group, QStringLiteral("Kyx"));
}

TEST_F(IDEEditSynchronizerTest, AReadOnlyBufferIsEditedOnlyWhenTheUserSaysOk) {
  Sync->SetUndoEnabled(true);
  const auto Buffer = Open("unit U; end.");
  Buffer->SetIsReadOnly(true);
  TScriptedAnswerer Answerer;
  // Cancel refuses the batch and leaves the buffer read only.
  Answerer.Answer(QStringLiteral("Edit buffer is marked read only. Set to read/write to allow editing?"), mrCancel);
  EXPECT_THROW(Sync->BeginEdit(false, false), EAbort);
  EXPECT_FALSE(Sync->Editing());
  EXPECT_TRUE(Buffer->IsReadOnly());

  // Read-only tools: no question, no undo state.
  Sync->BeginEdit(true, false);
  // The first argument asks for a batch that will not write. It may open on a read-only buffer,
  // and no undo state is made although undo is enabled.
  EXPECT_EQ(Sync->UndoState(), nullptr);
  Sync->EndEdit();
  EXPECT_TRUE(Buffer->IsReadOnly());
  EXPECT_EQ(Answerer.Messages().size(), 1);

  // Part of the question is enough to match the scripted answer. Ok clears the buffer's read-only
  // flag, and the batch then opens with an undo state.
  Answerer.Answer(QStringLiteral("read only"), mrOk);
  Sync->BeginEdit(false, false);
  EXPECT_FALSE(Buffer->IsReadOnly());
  EXPECT_NE(Sync->UndoState(), nullptr);
  Sync->EndEdit();
  EXPECT_TRUE(Answerer.Failures().isEmpty());
  // Together with the message count above this shows that the question came up once for each
  // scripted answer.
  EXPECT_EQ(Answerer.PendingAnswers(), 0);
}

// Counts the writes besides.
class TWriteCountingSynchronizer : public TCountingSynchronizer {
 public:
  // Counts and forwards, as the overrides below do. The methods are virtual, so a write carried
  // out by calling another of them would count twice. ReplaceLine is not overridden and would
  // count only by way of one of these.
  void DeleteLines(int StartPos, int Count) override {
    ++Writes;
    TCountingSynchronizer::DeleteLines(StartPos, Count);
  }
  void InsertFragment(int InsPos, const TStrings& Fragment) override {
    ++Writes;
    TCountingSynchronizer::InsertFragment(InsPos, Fragment);
  }
  void InsertText(int Line, int Column, const QString& Text) override {
    ++Writes;
    TCountingSynchronizer::InsertText(Line, Column, Text);
  }
  void ReplaceCode(const QString& Text) override {
    ++Writes;
    TCountingSynchronizer::ReplaceCode(Text);
  }
  void ReplaceLines(int StartPos, int Count, const TStrings& Fragment) override {
    ++Writes;
    TCountingSynchronizer::ReplaceLines(StartPos, Count, Fragment);
  }
  int Writes = 0;
};

QByteArray ReadFixture(const QString& Name) {
  QFile File(kyx::test::TestDataDir() + QStringLiteral("/editing/core/") + Name);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that has a result. If the file does not open, the caller gets empty bytes.
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name.toStdString();
  return File.readAll();
}

// The module editor's fragment replacement through this synchroniser gives the buffer the
// same text as the engine's own text host does.
TEST_F(IDEEditSynchronizerTest, TheModuleEditorReplacesAFragmentInTheIDEBufferAsInTheTextHost) {
  const QString Source = QString::fromUtf8(ReadFixture(QStringLiteral("three_procs.pas")));
  const QString Expected = QString::fromUtf8(ReadFixture(QStringLiteral("three_procs.replace.pas")));
  // Both fixtures are split and rejoined with CRLF and no final break, so the comparison does not
  // depend on the breaks stored in the files.
  const auto Buffer = Open(Lines(Source).join(QStringLiteral("\r\n")).toStdString());
  TWriteCountingSynchronizer Writer;
  // Parsed from the buffer's own bytes, so that the positions in the module agree with the text
  // being edited.
  TModuleItem* Module = Units.Parse(QString::fromStdString(Bytes(Buffer)));
  ASSERT_NE(Module, nullptr);
  TIDEEditorInterface EditorInterface;
  TModuleEditor Editor(Module, &Writer);
  Editor.SetEditorInterface(&EditorInterface);
  const int Before = Steps();
  {
    TModuleEditBatch Batch(Editor);
    Editor.Fragment()->Clear();
    Editor.Fragment()->AddStrings({QStringLiteral("// B writes nothing,"), QStringLiteral("// reads nothing"),
                                   QStringLiteral("// and returns at once")});
    Editor.ReplaceFragment(nullptr, 10, false, 1);
  }
  EXPECT_EQ(QString::fromStdString(Bytes(Buffer)), Lines(Expected).join(QStringLiteral("\r\n")));
  // One line by three: one write, one undo step.
  EXPECT_EQ(Writer.Writes, 1);
  EXPECT_EQ(Steps() - Before, 1);
  EXPECT_EQ(Writer.Modifying, 1);
}

TEST_F(IDEEditSynchronizerTest, TraceLinesGoToTheToolsAPICategoryExceptTheInsertPosition) {
  // The mask, the block flag and the hook are global to the process, so they are saved here and
  // put back at the end.
  const uint32_t SavedMask = DebugLogCategories;
  const bool SavedBlock = BlockDebugOutput;
  BlockDebugOutput = false;
  QStringList Log;
  SetDebugLogHook([&Log](const QString& Msg) { Log << Msg; });
  // Needed for the HookNotifier line, which comes from setting up the undo state.
  Sync->SetUndoEnabled(true);
  for (const uint32_t Mask : {0u, OTANotifierTrace}) {
    Open("A");
    // Drops whatever opening the buffer logged, so the checks see the batch alone.
    Log.clear();
    DebugLogCategories = Mask;
    {
      TEditBatch Batch(*Sync);
      // Position 2 lies past the end of the one-line text, which leads through the appending path
      // and its trace line.
      Sync->InsertFragment(2, Fragment({"X"}));
    }
    const QStringList ToolsAPILines{QStringLiteral("EditorUndoState::HookNotifier"),
                                    QStringLiteral("InsertFragment: Pos > EOF Appended CRLF (1)")};
    const QString Position = QStringLiteral("InsertFragment: BufPos = ");
    // Expected once under either mask, whereas the other two lines appear only when the category
    // is on.
    EXPECT_EQ(Log.filter(Position).size(), 1) << Log.join(QLatin1Char('\n')).toStdString();
    for (const QString& Line : ToolsAPILines) EXPECT_EQ(Log.contains(Line), Mask != 0) << Line.toStdString();
  }
  // The hook refers to the local Log, so it must be removed before the test returns.
  SetDebugLogHook({});
  DebugLogCategories = SavedMask;
  BlockDebugOutput = SavedBlock;
}

// --- undo state ----------------------------------------------------------------------------

class IDEEditUndoTest : public IDEEditSynchronizerTest {
 protected:
  // Sync already exists, because it is created with the fixture object; undo has to be enabled
  // before the first batch for a state to be kept.
  void SetUp() override {
    IDEEditSynchronizerTest::SetUp();
    Sync->SetUndoEnabled(true);
  }
  // A batch that inserts a line at the top.
  void Edit() {
    // The batch ends when this returns, so callers find a finished undo state.
    TEditBatch Batch(*Sync);
    Sync->InsertFragment(0, Fragment({"// added"}));
  }
  // The undo state keeps a module notifier on the buffer while it is valid. The host's list of
  // leftovers shows whether it was removed again.
  QStringList UndoNotifiers() const {
    QStringList Result;
    for (const QString& Line : Host.Leftovers())
      if (Line.contains(QStringLiteral("module notifier"), Qt::CaseInsensitive)) Result << Line;
    return Result;
  }
};

TEST_F(IDEEditUndoTest, UndoRestoresTextViewAndCursorAsOneStep) {
  const std::string Text = "unit U;\r\ninterface\r\nimplementation\r\nend.\r\n";
  const auto Buffer = Open(Text);
  const auto View = Buffer->TopView();
  // The position to come back to: the cursor as it stood before the batch. It is moved again after
  // the edit, since otherwise the check could not tell a restored cursor from an untouched one.
  View->SetCursorPos({3, 2});
  Edit();
  EXPECT_TRUE(Sync->CanUndoLastOperation());
  View->SetCursorPos({1, 5});
  const int Before = Steps();
  Sync->UndoLastOperation();
  EXPECT_EQ(Bytes(Buffer), Text);
  // Undoing is itself a write, added as one new step instead of rolling back the host's own steps.
  EXPECT_EQ(Steps() - Before, 1);
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{3, 2}));
  // The state is used up by one undo, and its notifier goes with it, so a second call aborts.
  EXPECT_EQ(Sync->UndoState(), nullptr);
  EXPECT_FALSE(Sync->CanUndoLastOperation());
  EXPECT_TRUE(UndoNotifiers().isEmpty());
  EXPECT_THROW(Sync->UndoLastOperation(), EAbort);
}

TEST_F(IDEEditUndoTest, AFailedBatchPutsTheBufferBackByteForByte) {
  // A buffer with LF breaks and no final break: the text comes back as it was, not as the
  // mirror's lines would write it.
  const std::string Text = "unit U;\ninterface\nimplementation\nend.";
  const auto Buffer = Open(Text);
  try {
    TEditBatch Outer(*Sync);
    Sync->DeleteLines(1, 1);
    {
      TEditBatch Inner(*Sync);
      Sync->InsertFragment(0, Fragment({"// added"}));
      Sync->InsertText(0, 0, QStringLiteral("x"));
    }
    // Thrown after the inner batch has ended normally. Leaving the outer batch by an exception
    // puts back all three writes, those of the inner batch included.
    throw EKvToolsException(QStringLiteral("refused after writing"));
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("refused after writing"));
  }
  EXPECT_EQ(Bytes(Buffer), Text);
  EXPECT_FALSE(Sync->Editing());
  // The text is already back, so nothing remains to undo.
  EXPECT_FALSE(Sync->CanUndoLastOperation());
  EXPECT_TRUE(UndoNotifiers().isEmpty());
  // A batch that wrote nothing writes nothing back.
  const int Before = Steps();
  try {
    TEditBatch Batch(*Sync);
    throw EKvToolsException(QStringLiteral("refused before writing"));
  } catch (const EKvToolsException&) {
  }
  // Equal bytes alone would not show this: writing the same text back would still add a step.
  EXPECT_EQ(Steps(), Before);
  EXPECT_EQ(Bytes(Buffer), Text);
}

TEST_F(IDEEditUndoTest, UndoRestoresTheSelectionAndTheTopLine) {
  std::string Text;
  for (int I = 0; I < 100; ++I) Text += "line" + std::to_string(I) + "\r\n";
  const auto Buffer = Open(Text);
  const auto View = Buffer->TopView();
  // Top line, cursor and selection are set before the batch, then the view is scrolled and the
  // selection dropped after it, so each checked value has to come from the saved state.
  View->SetTopPos({1, 20});
  const auto Block = View->Block();
  View->SetCursorPos({1, 30});
  Block->BeginBlock();
  View->SetCursorPos({4, 31});
  Block->EndBlock();
  Block->SetVisible(true);
  Edit();
  View->SetTopPos({1, 60});
  Block->Reset();
  Sync->UndoLastOperation();
  EXPECT_EQ(Bytes(Buffer), Text);
  EXPECT_EQ(View->TopPos().Line, 20);
  ASSERT_TRUE(View->Block()->IsValid());
  // Rows 30 and 31 as selected, not 31 and 32 as they would lie below the line added at the top.
  EXPECT_EQ(View->Block()->StartingRow(), 30);
  EXPECT_EQ(View->Block()->EndingRow(), 31);
  EXPECT_EQ(View->Block()->EndingColumn(), 4);
}

// The saved text is valid only for the buffer as the batch left it. Each change drops the state
// and its notifier at once, so undoing cannot overwrite later work.
TEST_F(IDEEditUndoTest, ChangesAfterTheBatchMakeTheStateStale) {
  struct TCase {
    const char* Name;
    std::function<void(kyx::ota::host::TToolsAPIHost&, const std::shared_ptr<IOTAEditBuffer>&)> Change;
  };
  const TCase Cases[] = {
      {"typing", [](auto& H, const auto& B) { H.TypeText(B, "x"); }},
      {"renaming", [](auto& H, const auto& B) { H.Rename(B, QStringLiteral("/p/V.pas")); }},
      {"closing", [](auto& H, const auto& B) { H.CloseBuffer(B); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto Buffer = Open("unit U;\r\nend.\r\n");
    Edit();
    ASSERT_TRUE(Sync->CanUndoLastOperation());
    EXPECT_EQ(UndoNotifiers().size(), 1);
    Case.Change(Host, Buffer);
    EXPECT_FALSE(Sync->CanUndoLastOperation());
    EXPECT_TRUE(UndoNotifiers().isEmpty()) << UndoNotifiers().join(QLatin1Char('\n')).toStdString();
    const std::string After = Bytes(Buffer);
    EXPECT_THROW(Sync->UndoLastOperation(), EAbort);
    EXPECT_EQ(Bytes(Buffer), After);
    // The closing case has closed its buffer already; the others must do so before the next round
    // opens the same name.
    if (!std::string(Case.Name).starts_with("closing")) Host.CloseBuffer(Buffer);
  }
}

TEST_F(IDEEditUndoTest, TypingAfterACancelledBatchMakesTheStateStale) {
  const auto Buffer = Open("unit U;\r\nend.\r\n");
  Sync->BeginEdit(false, false);
  Sync->InsertFragment(0, Fragment({"// added"}));
  Sync->CancelEdit();
  EXPECT_FALSE(Sync->Editing());
  // CancelEdit ends the batch but keeps its undo state, unlike a batch left by an exception, which
  // restores the text and drops the state.
  EXPECT_TRUE(Sync->CanUndoLastOperation());
  Host.TypeText(Buffer, "typed");
  EXPECT_FALSE(Sync->CanUndoLastOperation());
  const std::string Typed = Bytes(Buffer);
  // Undoing now would lose the typed text, so it aborts and leaves the buffer alone.
  EXPECT_THROW(Sync->UndoLastOperation(), EAbort);
  EXPECT_EQ(Bytes(Buffer), Typed);
}

TEST_F(IDEEditUndoTest, UndoEndsSilentlyDuringABatchOrForAnotherFile) {
  const auto First = Open("unit U;\r\nend.\r\n");
  Edit();
  Sync->BeginEdit(false, false);
  // Refused while a batch is open, since the mirror would no longer match the buffer if the text
  // changed under it.
  EXPECT_THROW(Sync->UndoLastOperation(), EAbort);
  Sync->CancelEdit();
  // The batch above replaced the state; a fresh batch on the first file, then another file on top.
  Edit();
  const std::string Edited = Bytes(First);
  Open("unit V;\r\nend.\r\n", QStringLiteral("/p/V.pas"));
  // The saved state belongs to the first file, so it is not applied while another one is on top.
  // The refusal does not use it up, and it works again after switching back.
  EXPECT_THROW(Sync->UndoLastOperation(), EAbort);
  EXPECT_EQ(Bytes(First), Edited);
  EXPECT_TRUE(Sync->CanUndoLastOperation());
  Host.SwitchTo(First);
  Sync->UndoLastOperation();
  // Two edits added two lines, but only the last batch is kept, so one of them remains.
  EXPECT_EQ(Bytes(First), "// added\r\nunit U;\r\nend.\r\n");
}

TEST_F(IDEEditUndoTest, NoUndoStateUnlessEnabled) {
  // Turns off what SetUp turned on. The batch still runs, but no state is saved for it.
  Sync->SetUndoEnabled(false);
  Open("unit U;\r\nend.\r\n");
  Edit();
  EXPECT_FALSE(Sync->CanUndoLastOperation());
  EXPECT_THROW(Sync->UndoLastOperation(), EAbort);
}

}  // namespace
