#include "ToolsApi/OTAUtils.h"

#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kyx;
using namespace kyx::ota;
using kyx::ota::host::TToolsAPIHost;

using kyx::test::OTAUtilsTest;

// --- services ---

TEST_F(OTAUtilsTest, ServicesAnswerNullOrRaiseWhenNotOffered) {
  EXPECT_EQ(LocalIDEVersion, ideBDS23);
  EXPECT_NE(OTA::Services(), nullptr);
  EXPECT_NE(Utils().GetModuleServices(), nullptr);
  EXPECT_NE(Utils().GetOTAProjectFileStorage(), nullptr);
  // Three services are switched off at once to set the two styles of accessor side by side: some
  // answer null, the others raise EIntfCastError.
  Host.SetServiceEnabled(IOTAServices::IID, false);
  Host.SetServiceEnabled(IOTAModuleServices::IID, false);
  Host.SetServiceEnabled(IOTAProjectFileStorage::IID, false);
  EXPECT_EQ(OTA::Services(), nullptr);
  EXPECT_EQ(Utils().GetOTAProjectFileStorage(), nullptr);
  EXPECT_THROW(Utils().GetModuleServices(), EIntfCastError);
  EXPECT_THROW(TNotifierPersistent::GetOTAServices(), EIntfCastError);
  // With the root gone every service is missing.
  BorlandIDEServices.reset();
  EXPECT_THROW(Utils().GetEditorServices(), EIntfCastError);
  // Asking for the current editor stays harmless without a root, although the editor services it
  // would need raise when asked for directly.
  EXPECT_EQ(Utils().GetCurEditor(), nullptr);
}

// --- reading in chunks ---

TEST_F(OTAUtilsTest, WholeBufferReadsInChunksOf31744Bytes) {
  struct Row {
    int Size;
    int Reads;
  };
  // A chunk that comes back full does not tell whether more follows, so 31744 bytes take a second
  // read that returns nothing, and an empty buffer still takes one. 63489 is 2 * 31744 + 1: two
  // full chunks and a last one of a single byte, three reads.
  for (const Row& Case : std::vector<Row>{{31743, 1}, {31744, 2}, {31745, 2}, {0, 1}, {63489, 3}}) {
    SCOPED_TRACE(Case.Size);
    // A two-byte character at the end crosses the first chunk's end for 31745 bytes.
    std::string Bytes = Case.Size >= 2 ? std::string(static_cast<size_t>(Case.Size - 2), 'a') + "\xC3\xA4" : "";
    // The size is part of the name, so that each row opens a buffer of its own.
    const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U%1.pas").arg(Case.Size), Bytes);
    // The host's counter runs on through the rows, so the reads of one row are the difference to
    // this value.
    const int Before = Host.Counter(QStringLiteral("reads"));
    const QString Text = TToolsAPIUtils::EditorBufAsString(Buffer);
    EXPECT_EQ(Host.Counter(QStringLiteral("reads")) - Before, Case.Reads);
    // The chunks have to be joined before they are decoded. With 31745 bytes the character's first
    // byte ends one chunk and its second byte starts the next; decoding chunk by chunk would
    // damage it.
    EXPECT_EQ(Text, QString::fromUtf8(Bytes));
  }
}

TEST_F(OTAUtilsTest, UnexpectedReaderCountsRaise) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U.pas"), "unit U;");
  // The two values lie just outside what a reader can rightly report for one chunk, 0 to 31744.
  for (const int Count : {-1, 31745}) {
    Host.SetReaderCountHook(Count);
    try {
      TToolsAPIUtils::EditorBufAsString(Buffer);
      ADD_FAILURE() << "no exception for " << Count;
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Unexpected result from editor"));
    }
  }
  // A byte range names the count; the chunk is the range's size.
  Host.SetReaderCountHook(5);
  try {
    // The range of 3 bytes asks for 3 at most, so a count of 5 is refused although it would be
    // fine for a whole chunk. The count is appended to the message without a space.
    TToolsAPIUtils::GetRawEditorChars(Buffer, 0, 3);
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Unexpected result from editor5"));
  }
  Host.SetReaderCountHook(-1);
  // An end of -1 asks for everything up to the buffer's end, and a negative count has to be
  // refused on this path too.
  EXPECT_THROW(TToolsAPIUtils::GetRawEditorChars(Buffer, 0, -1), EKvToolsException);
}

TEST_F(OTAUtilsTest, ByteRangesAndLines) {
  // Longer than one chunk of 31744 bytes, so ranges and lines that include it need more than one
  // read.
  std::string Long(40000, 'x');
  const std::string Bytes = "a\r\nb\xC3\xA4\r\n" + Long;
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U.pas"), Bytes);
  // Offsets count bytes from 0 and the end is not included. "a", CR and LF take 0 to 2, so 3 to 6
  // covers "b" and the two bytes of the next character and stops before the CR at 6.
  EXPECT_EQ(TToolsAPIUtils::GetRawEditorChars(Buffer, 3, 6).toStdString(), "b\xC3\xA4");
  EXPECT_EQ(TToolsAPIUtils::GetRawEditorChars(Buffer, 3, -1).toStdString(), Bytes.substr(3));
  // An end of -1 has a meaning, but a negative start does not: it gives an empty result, as does a
  // range whose start equals its end.
  EXPECT_EQ(TToolsAPIUtils::GetRawEditorChars(Buffer, -1, 5), QByteArray());
  EXPECT_EQ(TToolsAPIUtils::GetRawEditorChars(Buffer, 2, 2), QByteArray());
  struct Row {
    int Start, End;
    std::string Expected;
  };
  for (const Row& Case : std::vector<Row>{{0, 0, "a\r\n"},
                                          {1, 1, "b\xC3\xA4\r\n"},
                                          {0, 1, "a\r\nb\xC3\xA4\r\n"},
                                          {2, 2, Long},
                                          {1, 7, "b\xC3\xA4\r\n" + Long},
                                          {3, 3, ""},
                                          {-1, 1, ""},
                                          {0, -1, ""}}) {
    SCOPED_TRACE(testing::Message() << Case.Start << ".." << Case.End);
    EXPECT_EQ(TToolsAPIUtils::GetRawEditorLines(Buffer, Case.Start, Case.End).toStdString(), Case.Expected);
  }
  // The same line decoded to text: the two bytes become one character.
  EXPECT_EQ(TToolsAPIUtils::GetEditorLines(Buffer, 1, 1), QStringLiteral("b\u00e4\r\n"));
}

// --- writing ---

TEST_F(OTAUtilsTest, StringToEditorIsOneUndoStepWithoutTheLastLineBreak) {
  const std::string Old = "unit U;\r\nend.";
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U.pas"), Old);
  // The text ends in two line breaks and the buffer in one, so exactly one break is taken off. The
  // old text is replaced completely, and the text is stored as UTF-8.
  TToolsAPIUtils::StringToEditor(Buffer, QStringLiteral("unit \u00c4;\r\n\r\n"));
  EXPECT_EQ(Host.BufferBytes(Buffer), "unit \xC3\x84;\r\n");
  EXPECT_EQ(Host.Counter(QStringLiteral("writer commits")), 1);
  // A single undo brings the old text back, so the removal and the insertion have to go through
  // one writer.
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Old);
}

TEST_F(OTAUtilsTest, LineBreakRepairStaysInTheBuffer) {
  kyx::test::TempDir Dir;
  // Mixes a lone LF, a CR LF pair and a lone CR. The pairs must pass unchanged and the lone
  // characters become pairs.
  const QByteArray OnDisk("a\nb\r\nc\rd\r\n");
  const QString File = Dir.Write(QStringLiteral("U.pas"), OnDisk);
  ASSERT_TRUE(Utils().GetActionServices()->OpenFile(File));
  const auto Buffer = Utils().GetSourceEditor(File);
  ASSERT_NE(Buffer, nullptr);
  // The opened buffer has to start unmodified, or the later check that the repair marks it as
  // modified would prove nothing.
  ASSERT_FALSE(Buffer->IsModified());
  TToolsAPIUtils::CheckEditorLineBreaks(Buffer);
  EXPECT_EQ(Host.BufferBytes(Buffer), "a\r\nb\r\nc\r\nd\r\n");
  EXPECT_EQ(Host.Counter(QStringLiteral("writer commits")), 1);
  EXPECT_TRUE(Buffer->IsModified());
  // The repair changes the open text only; the file keeps its bytes until somebody saves.
  EXPECT_EQ(Dir.Read(QStringLiteral("U.pas")), OnDisk);
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), OnDisk.toStdString());

  // A buffer without a file; a lone break at the start and at the end; no break is added.
  const auto Loose = Host.OpenBuffer(QStringLiteral("/p/New.pas"), "\rx\n\ny");
  TToolsAPIUtils::CheckEditorLineBreaks(Loose);
  // The two LF characters in a row are two separate breaks and give two pairs, which keeps the
  // empty line.
  EXPECT_EQ(Host.BufferBytes(Loose), "\r\nx\r\n\r\ny");

  // Only CR LF: no writer at all.
  const auto Clean = Host.OpenBuffer(QStringLiteral("/p/C.pas"), "a\r\nb\r\n");
  // Earlier repairs have raised the counter, so the check is that it does not move.
  const int Commits = Host.Counter(QStringLiteral("writer commits"));
  TToolsAPIUtils::CheckEditorLineBreaks(Clean);
  EXPECT_EQ(Host.Counter(QStringLiteral("writer commits")), Commits);
  EXPECT_FALSE(Clean->IsModified());
}

// --- columns ---

TEST(TabWidth, FromTabStopsText) {
  struct Row {
    const char* Stops;
    int Expected;
  };
  // The first tab stop less 1 is the width: "9 17" gives 8. Leading blanks are skipped and reading
  // ends at the first character that is no digit, so "3x" gives 2. "1" would give a width of 0 and
  // therefore falls back to the given default of 3, as does text without a number.
  for (const Row& Case : std::vector<Row>{{"9 17", 8}, {"  5 9", 4}, {"3x", 2}, {"1", 3}, {"x", 3}, {"", 3}, {"2", 1}}) {
    SCOPED_TRACE(Case.Stops);
    EXPECT_EQ(TabWidthFromTabStops(QString::fromLatin1(Case.Stops), 3), Case.Expected);
  }
}

// A view that counts the host conversions of character positions to edit positions asked of
// it; everything else is the host view's.
class TCountingView final : public IOTAEditView {
 public:
  explicit TCountingView(std::shared_ptr<IOTAEditView> Inner) : FInner(std::move(Inner)) {}
  // Answers for its own interface only. Passing other requests to the inner view could hand out
  // the host's object, and conversions made through that would not be counted.
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAEditView::IID) ? static_cast<IOTAEditView*>(this) : nullptr;
  }
  TOTAEditPos CursorPos() override { return FInner->CursorPos(); }
  void SetCursorPos(const TOTAEditPos& Pos) override { FInner->SetCursorPos(Pos); }
  bool ConvertEditToChar(const TOTAEditPos& EditPos, TOTACharPos& CharPos) override {
    return FInner->ConvertEditToChar(EditPos, CharPos);
  }
  // Counts the call before forwarding it, so a conversion that the host refuses is counted as
  // well.
  bool ConvertCharToEdit(const TOTACharPos& CharPos, TOTAEditPos& EditPos) override {
    ++Conversions;
    return FInner->ConvertCharToEdit(CharPos, EditPos);
  }
  std::int32_t CharPosToPos(const TOTACharPos& CharPos) override { return FInner->CharPosToPos(CharPos); }
  TOTAEditPos TopPos() override { return FInner->TopPos(); }
  void SetTopPos(const TOTAEditPos& Pos) override { FInner->SetTopPos(Pos); }
  std::int32_t VisibleRows() override { return FInner->VisibleRows(); }
  std::int32_t VisibleColumns() override { return FInner->VisibleColumns(); }
  void MoveViewToCursor() override { FInner->MoveViewToCursor(); }
  void Scroll(std::int32_t Rows, std::int32_t Cols) override { FInner->Scroll(Rows, Cols); }
  void Paint() override { FInner->Paint(); }
  std::shared_ptr<IOTAEditBlock> Block() override { return FInner->Block(); }
  std::shared_ptr<IOTAEditPosition> Position() override { return FInner->Position(); }
  bool BookmarkRecord(std::int32_t Id) override { return FInner->BookmarkRecord(Id); }
  bool BookmarkGoto(std::int32_t Id) override { return FInner->BookmarkGoto(Id); }
  TOTACharPos BookmarkPos(std::int32_t Id) override { return FInner->BookmarkPos(Id); }
  std::shared_ptr<IOTAEditBuffer> Buffer() override { return FInner->Buffer(); }

  // Public so that the test can read it directly; each table row makes a new view and so starts at
  // 0.
  int Conversions = 0;

 private:
  std::shared_ptr<IOTAEditView> FInner;
};

TEST_F(OTAUtilsTest, ByteIndexToVirtualCharIndexTable) {
  Host.SetTabStops(QStringLiteral("5"));  // tab width 4
  // With tabs of 4, two tabs and one two-byte character end at 4 + 4 + 1 = 9. For a tab, "a", a
  // tab and "b" the columns run 4, 5, 8, 9. In "ab", a tab and "c" the line has no leading tab, so
  // the index 4 comes back as it is and the inner tab is not widened. In the last row the
  // multi-byte character lies after the index and does not matter.
  struct Row {
    std::string Line;
    int ByteIndex;
    int Expected;
    int Conversions;
  };
  // Without the host's conversion: a multi-byte character or no leading tab before the index.
  for (const Row& Case : std::vector<Row>{{"\t\t\xC3\xA4", 4, 9, 0},
                                          {"ab\tc", 4, 4, 0},
                                          {"\ta\tb", 4, 9, 1},
                                          {"\tab", 2, 5, 1},
                                          {"abc", 0, 0, 0},
                                          {"\t\xC3\xA4x", 1, 4, 1}}) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(Case.Line) << " @" << Case.ByteIndex);
    // The tested line stands between two others, so line index 1, counted from 0, must be turned
    // into the right buffer line.
    const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/C.pas"), "first\r\n" + Case.Line + "\r\nlast");
    const auto View = std::make_shared<TCountingView>(Buffer->TopView());
    // The result and the number of host conversions are checked together, because a right column
    // alone does not tell which way it was computed.
    EXPECT_EQ(TToolsAPIUtils::ByteIndexToVirtualCharIndex(View, 1, Case.ByteIndex), Case.Expected);
    EXPECT_EQ(View->Conversions, Case.Conversions);
    // The next row opens the same path again and needs its own text, so this buffer has to be
    // closed first.
    Host.CloseBuffer(Buffer);
  }
}

TEST_F(OTAUtilsTest, VirtualPosToEditPosTable) {
  Host.SetTabStops(QStringLiteral("5"));
  // Each character takes two bytes, which gives a line of 40000 bytes and columns beyond the range
  // of a 16-bit number.
  std::string Wide;
  for (int I = 0; I < 20000; ++I) Wide += "\xC3\xA4";
  struct Row {
    std::string Line;
    int LineNumber;
    int CharIndex;
    TOTAEditPos Expected;
  };
  // Turns a line and a character column, both from 0, into an edit position from 1 whose column
  // counts bytes of multi-byte characters. Column 5 of the first row follows a tab of 4 and a
  // two-byte character: 4 + 2 + 1 = 7. The wide line gives 19999 * 2 + 1 = 39999. Negative input
  // is raised to the first line and column.
  for (const Row& Case : std::vector<Row>{{"\t\xC3\xA4=x", 0, 5, {7, 1}},
                                          {"abc\tdef", 0, 5, {6, 1}},
                                          {"\tabc", 0, 6, {7, 1}},
                                          {"abc", -3, -2, {1, 1}},
                                          // 32-bit columns: no wrap past 32767.
                                          {Wide, 0, 19999, {39999, 1}}}) {
    SCOPED_TRACE(testing::Message() << Case.CharIndex);
    const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/V.pas"), Case.Line + "\r\nend.");
    EXPECT_EQ(TToolsAPIUtils::VirtualPosToEditPos(Buffer->TopView(), Case.LineNumber, Case.CharIndex), Case.Expected);
    Host.CloseBuffer(Buffer);
  }
  // Here a missing view is an error of the caller and raises, unlike the lookups that answer null.
  EXPECT_THROW(TToolsAPIUtils::VirtualPosToEditPos(nullptr, 0, 0), EAssertionFailed);
  EXPECT_THROW(TToolsAPIUtils::ByteIndexToVirtualCharIndex(nullptr, 0, 0), EAssertionFailed);
}

// --- projects and macros ---

TEST_F(OTAUtilsTest, PlatformMacroAndProjectSourceNames) {
  Host.SetRootMacro(QStringLiteral("BDS"), QStringLiteral("/bds"));
  // No project is open yet, so the platform falls back to Win32. The macro is replaced wherever it
  // occurs and in any mix of upper and lower case.
  EXPECT_EQ(Utils().ExpandRootMacro(QStringLiteral("$(BDS)/lib/%platform%;%PLATFORM%")),
            QStringLiteral("/bds/lib/Win32;Win32"));
  EXPECT_EQ(Utils().GetActiveProjectSourceName(), QString());
  EXPECT_EQ(TToolsAPIUtils::ProjectSourceName(nullptr), QString());
  const auto App = Host.OpenProject(QStringLiteral("/p/App.dproj"), "program App;");
  // The project file's name becomes that of its source: .dpr for the program here and .dpk for the
  // package below.
  EXPECT_EQ(TToolsAPIUtils::ProjectSourceName(App), QStringLiteral("/p/App.dpr"));
  // The project opened last is the active one, so the calls without a project argument now refer
  // to this package and its Win64 platform.
  const auto Pkg = Host.OpenProject(QStringLiteral("/p/Pkg.dproj"), "package Pkg;", QStringLiteral("Package"),
                                    QStringLiteral("Win64"));
  EXPECT_EQ(Utils().GetActiveProjectSourceName(), QStringLiteral("/p/Pkg.dpk"));
  EXPECT_EQ(Utils().GetActiveProjectName(), QStringLiteral("/p/Pkg.dproj"));
  EXPECT_EQ(Utils().ExpandRootMacro(QStringLiteral("%Platform%\\%pLaTfOrM%")), QStringLiteral("Win64\\Win64"));
  // The option is set on two levels. The active configuration's value comes first and the base's
  // follows, joined with a semicolon, which gives "d;b".
  Host.SetConfigurationValue(Pkg, QStringLiteral("Base"), QStringLiteral("DCC_UnitSearchPath"), QStringLiteral("b"));
  Host.SetConfigurationValue(Pkg, QStringLiteral("Debug"), QStringLiteral("DCC_UnitSearchPath"), QStringLiteral("d"));
  EXPECT_EQ(TToolsAPIUtils::GetProjectSearchPath(Pkg), QStringLiteral("d;b"));
  // Without an active configuration there is no place to start from, and the result is empty even
  // though both values are still set.
  Host.SetActiveConfiguration(Pkg, QString());
  EXPECT_EQ(TToolsAPIUtils::GetProjectSearchPath(Pkg), QString());
}

// --- lookups ---

// Module services whose current module is set by the test; the rest is the host's.
class TCurrentModuleServices final : public IOTAModuleServices {
 public:
  TCurrentModuleServices(std::shared_ptr<IOTAModuleServices> Inner, std::shared_ptr<IOTAModule> Current)
      : FInner(std::move(Inner)), FCurrent(std::move(Current)) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAModuleServices::IID) ? static_cast<IOTAModuleServices*>(this) : nullptr;
  }
  // The one answer that differs from the host. The test can thus have a current module that is not
  // the one of the top buffer.
  std::shared_ptr<IOTAModule> CurrentModule() override { return FCurrent; }
  std::shared_ptr<IOTAModule> FindModule(const QString& FileName) override { return FInner->FindModule(FileName); }
  std::int32_t ModuleCount() override { return FInner->ModuleCount(); }
  std::shared_ptr<IOTAModule> Modules(std::int32_t Index) override { return FInner->Modules(Index); }
  std::shared_ptr<IOTAProjectGroup> MainProjectGroup() override { return FInner->MainProjectGroup(); }

 private:
  std::shared_ptr<IOTAModuleServices> FInner;
  std::shared_ptr<IOTAModule> FCurrent;
};

// A services root that answers the module services above and forwards the rest to the host.
class TRootWithModules final : public IInterface {
 public:
  TRootWithModules(std::shared_ptr<IInterface> Inner, std::shared_ptr<IOTAModuleServices> Modules)
      : FInner(std::move(Inner)), FModules(std::move(Modules)) {}
  void* QueryInterface(const char* Id) override {
    // Catches this one interface before the host sees the request. The pointer is handed out raw,
    // so FModules has to keep the object alive as long as the root is used.
    if (SameInterfaceId(Id, IOTAModuleServices::IID)) return FModules.get();
    return FInner->QueryInterface(Id);
  }

 private:
  std::shared_ptr<IInterface> FInner;
  std::shared_ptr<IOTAModuleServices> FModules;
};

// A file editor that is no edit buffer.
class TPlainEditor final : public IOTAEditor {
 public:
  explicit TPlainEditor(QString Name) : FName(std::move(Name)) {}
  // Only IOTAEditor is answered. A query for an edit buffer fails, which is how the lookup can
  // tell this editor from a real buffer in spite of its .pas name.
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAEditor::IID) ? static_cast<IOTAEditor*>(this) : nullptr;
  }
  QString FileName() override { return FName; }
  bool IsModified() override { return false; }
  void MarkModified() override {}
  // Keeps no notifier and answers -1, so there is nothing for RemoveNotifier to do.
  std::int32_t AddNotifier(const std::shared_ptr<IOTAEditorNotifier>&) override { return -1; }
  void RemoveNotifier(std::int32_t) override {}

 private:
  QString FName;
};

// A module of the given file editors.
class TListModule final : public IOTAModule {
 public:
  explicit TListModule(std::vector<std::shared_ptr<IOTAEditor>> Editors) : FEditors(std::move(Editors)) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAModule::IID) ? static_cast<IOTAModule*>(this) : nullptr;
  }
  // A fixed name that is unlike those of the editors, so that the test can see when the module's
  // own name is used for want of a source buffer.
  QString FileName() override { return QStringLiteral("/p/Module.dfm"); }
  std::int32_t ModuleFileCount() override { return static_cast<std::int32_t>(FEditors.size()); }
  // The index is not checked: it must lie between 0 and ModuleFileCount() - 1.
  std::shared_ptr<IOTAEditor> ModuleFileEditors(std::int32_t Index) override {
    return FEditors[static_cast<size_t>(Index)];
  }
  std::int32_t AddNotifier(const std::shared_ptr<IOTAModuleNotifier>&) override { return -1; }
  void RemoveNotifier(std::int32_t) override {}
  bool Save() override { return false; }
  void MarkModified() override {}
  bool IsModified() override { return false; }
  bool Close(bool) override { return false; }

 private:
  std::vector<std::shared_ptr<IOTAEditor>> FEditors;
};

TEST_F(OTAUtilsTest, ModuleSourceBufferAndCurrentEditor) {
  // The buffers' extensions differ in case on purpose: ".PAS" and ".Cs" must be recognised as
  // sources too.
  const auto Form = Host.OpenBuffer(QStringLiteral("/p/Main.dfm"), "object");
  const auto Inc = Host.OpenBuffer(QStringLiteral("/p/Main.inc"), "{}");
  const auto Source = Host.OpenBuffer(QStringLiteral("/p/Main.PAS"), "unit Main;");
  const auto Sharp = Host.OpenBuffer(QStringLiteral("/p/Main.Cs"), "class Main {}");
  const auto Other = Host.OpenBuffer(QStringLiteral("/p/Other.pas"), "unit Other;");
  const auto Plain = std::make_shared<TPlainEditor>(QStringLiteral("/p/Plain.pas"));

  // Plain comes before Source and also ends in .pas, yet it is passed over because it is no edit
  // buffer. The form and the include file do not win against a source either.
  const auto WithPas = std::make_shared<TListModule>(std::vector<std::shared_ptr<IOTAEditor>>{Form, Plain, Source, Inc});
  EXPECT_EQ(TToolsAPIUtils::LookupModuleEditor(WithPas), Source);
  EXPECT_EQ(TToolsAPIUtils::ModuleSourceName(WithPas), QStringLiteral("/p/Main.PAS"));
  // A C# source counts as the module's source too: the first one wins.
  const auto WithCs = std::make_shared<TListModule>(std::vector<std::shared_ptr<IOTAEditor>>{Inc, Sharp, Source});
  EXPECT_EQ(TToolsAPIUtils::LookupModuleEditor(WithCs), Sharp);
  const auto NoPas = std::make_shared<TListModule>(std::vector<std::shared_ptr<IOTAEditor>>{Form, Inc, Plain});
  // Without a source the include file's buffer is taken, although the form's buffer stands before
  // it in the module.
  EXPECT_EQ(TToolsAPIUtils::LookupModuleEditor(NoPas), Inc);
  const auto Empty = std::make_shared<TListModule>(std::vector<std::shared_ptr<IOTAEditor>>{Plain});
  EXPECT_EQ(TToolsAPIUtils::LookupModuleEditor(Empty), nullptr);
  // With no buffer at all the lookup gives null, and the source name falls back to the module's
  // own file name.
  EXPECT_EQ(TToolsAPIUtils::ModuleSourceName(Empty), QStringLiteral("/p/Module.dfm"));

  // The host's top buffer is its current module's.
  EXPECT_EQ(Utils().GetCurEditor(), Other);
  EXPECT_EQ(Utils().GetCurUnitName(), QStringLiteral("/p/Other.pas"));
  EXPECT_EQ(Utils().GetCurView(), Other->TopView());
  // A current module other than the top buffer's wins.
  const auto Root = Host.Services();
  // Wraps the host's module services so that WithPas is the current module, while Other is still
  // the top buffer. The two now disagree, which they do not in the host alone.
  const auto Modules = std::make_shared<TCurrentModuleServices>(Supports<IOTAModuleServices>(Root), WithPas);
  const auto Wrapped = std::make_shared<TRootWithModules>(Root, Modules);
  BorlandIDEServices = Wrapped;
  EXPECT_EQ(Utils().GetCurEditor(), Source);
}

TEST_F(OTAUtilsTest, SourceEditorLookupAndOpening) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/Main.pas"), "unit Main;");
  // Opened second and therefore on top, so that finding Main.pas below shows a search through the
  // buffers and not just the top one.
  Host.OpenBuffer(QStringLiteral("/p/Other.pas"), "unit Other;");
  EXPECT_EQ(Utils().GetSourceEditor(QStringLiteral("/P/MAIN.PAS")), Buffer);
  EXPECT_EQ(Utils().GetSourceEditor(QStringLiteral("/p/None.pas")), nullptr);

  kyx::test::TempDir Dir;
  const QString File = Dir.Write(QStringLiteral("Disk.pas"), "unit Disk;");
  // Takes the focus away from the editor first, so that the focus check after the opening means
  // something.
  Host.Ui().FocusToolWindow();
  const auto Opened = Utils().OpenSourceEditor(File);
  ASSERT_NE(Opened, nullptr);
  EXPECT_EQ(Host.BufferBytes(Opened), "unit Disk;");
  EXPECT_EQ(Utils().GetCurEditor(), Opened);
  // Its view has the focus.
  EXPECT_TRUE(TToolsAPIUtils::IsEditorFocused());
  // A file that does not exist gives null and not an exception.
  EXPECT_EQ(Utils().OpenSourceEditor(Dir.File(QStringLiteral("Missing.pas"))), nullptr);
  // An open buffer is shown again.
  EXPECT_EQ(Utils().OpenSourceEditor(QStringLiteral("/p/main.pas")), Buffer);

  // Without the buffer iterator the open buffer can no longer be found; the lookup answers null
  // and does not raise.
  Host.SetServiceEnabled(IOTAEditBufferIterator::IID, false);
  EXPECT_EQ(Utils().GetSourceEditor(QStringLiteral("/p/Main.pas")), nullptr);
}

TEST_F(OTAUtilsTest, WordAtCursorSelectionAndTimeStamp) {
  const auto Buffer = kyx::test::OpenFixture(Host, QStringLiteral("/p/U.pas"), QStringLiteral("x := Fo\u2380o + Bar;"));
  const auto View = Buffer->TopView();
  EXPECT_EQ(TToolsAPIUtils::WordAtCurPos(View), QStringLiteral("Foo"));
  EXPECT_EQ(TToolsAPIUtils::GetSelectedText(View), QStringLiteral("Foo"));
  EXPECT_EQ(TToolsAPIUtils::GetSelectedText(nullptr), QString());
  const auto Selected = kyx::test::OpenFixture(Host, QStringLiteral("/p/S.pas"), QStringLiteral("a \u27E6b + c\u27E7 d"));
  EXPECT_EQ(TToolsAPIUtils::GetSelectedText(Selected->TopView()), QStringLiteral("b + c"));

  // The stamp is the buffer's date in the packed file date form, so the expected value is made
  // with the same conversion. A null buffer gives 0, which is why a real buffer is also checked to
  // differ from it.
  EXPECT_EQ(TToolsAPIUtils::GetEditorTimeStamp(Buffer), DateTimeToFileDate(Buffer->GetCurrentDate().toSecsSinceEpoch()));
  EXPECT_NE(TToolsAPIUtils::GetEditorTimeStamp(Buffer), 0);
  EXPECT_EQ(TToolsAPIUtils::GetEditorTimeStamp(nullptr), 0);

  EXPECT_EQ(Utils().GetEditorGutterWidth(), 30);
  Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), false);
  // A hidden gutter takes no room, so the width is 0 whatever width is set for it.
  EXPECT_EQ(Utils().GetEditorGutterWidth(), 0);
}

// --- notifiers ---

class TCountingNotifier : public TCommonNotifier {
 public:
  explicit TCountingNotifier(std::vector<int>& Log) : FLog(Log) {}
  // The removal is called from this destructor because DoUnregister is virtual: once the base
  // destructor runs, the call would no longer reach this class.
  ~TCountingNotifier() override { Unregister(); }

 protected:
  // A fixed ID that is easy to recognise in the log. For the same reason as in the destructor, the
  // base constructor could not call this function, so Create registers once the object is
  // complete.
  std::int32_t DoRegister() override { return 7; }
  void DoUnregister(std::int32_t ID) override { FLog.push_back(ID); }

 private:
  std::vector<int>& FLog;
};

TEST(CommonNotifier, RegistersAfterConstructionAndUnregistersOnce) {
  std::vector<int> Log;
  {
    const auto Notifier = TCommonNotifier::Create<TCountingNotifier>(Log);
    EXPECT_EQ(Notifier->ID(), 7);
    EXPECT_NE(Supports<IOTANotifier>(std::shared_ptr<IInterface>(Notifier)), nullptr);
    Notifier->Unregister();
    // The first call has set the ID to -1, so this one finds nothing registered and adds no second
    // entry to the log.
    Notifier->Unregister();
    EXPECT_EQ(Notifier->ID(), -1);
    EXPECT_EQ(Log, std::vector<int>{7});
  }
  EXPECT_EQ(Log, std::vector<int>{7});
  {
    // Destroyed unregisters; the destructor then does nothing more.
    const auto Notifier = TCommonNotifier::Create<TCountingNotifier>(Log);
    Notifier->Destroyed();
    // Releasing a null pointer is allowed and does nothing.
    TCommonNotifier::Release(nullptr);
  }
  // One new entry for the whole block: Destroyed has logged it, and the destructor's own call came
  // too late to add another.
  EXPECT_EQ(Log, (std::vector<int>{7, 7}));
  {
    const auto Notifier = TCommonNotifier::Create<TCountingNotifier>(Log);
  }
  // Here nobody ended the registration beforehand, so the third entry comes from the destructor
  // alone.
  EXPECT_EQ(Log, (std::vector<int>{7, 7, 7}));
}

}  // namespace
