// The stand-in IDE's services root, IDE notifiers, modules, notification order and closing.
#include "HostTestSupport.h"

#include "support/TempDir.h"

#include <QDir>

#include <thread>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using TSaveAnswer = kyx::ota::host::TToolsAPIHost::TSaveAnswer;

// Logs what it is told into a shared log, prefixed with its kind.
class TLogEditorNotifier final : public IOTAEditorNotifier {
 public:
  // The log is held by reference and belongs to the test, so it must outlive every registration of
  // this notifier.
  explicit TLogEditorNotifier(QStringList& Log) : FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    // Null for other identifiers is how an object says that it lacks an interface. The cast makes
    // the void pointer the address of the interface asked for.
    return SameInterfaceId(Id, IOTAEditorNotifier::IID) ? static_cast<IOTAEditorNotifier*>(this) : nullptr;
  }
  void Destroyed() override { FLog << QStringLiteral("editor Destroyed"); }
  void Modified() override { FLog << QStringLiteral("editor Modified"); }
  void ViewNotification(const std::shared_ptr<IOTAEditView>& View, TOperation Operation) override {
    // A missing view is marked in the text, so the expected logs also check that the host passes a
    // view with each insert and remove.
    FLog << QStringLiteral("editor ViewNotification %1%2").arg(Operation == opInsert ? "opInsert" : "opRemove", View ? "" : " without view");
  }
  void ViewActivated(const std::shared_ptr<IOTAEditView>&) override { FLog << QStringLiteral("editor ViewActivated"); }

 private:
  QStringList& FLog;
};

// The module counterpart of the editor notifier. Both write into one log, so their relative order
// can be checked as well.
class TLogModuleNotifier final : public IOTAModuleNotifier {
 public:
  explicit TLogModuleNotifier(QStringList& Log) : FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAModuleNotifier::IID) ? static_cast<IOTAModuleNotifier*>(this) : nullptr;
  }
  void AfterSave() override { FLog << QStringLiteral("module AfterSave"); }
  void BeforeSave() override { FLog << QStringLiteral("module BeforeSave"); }
  void Destroyed() override { FLog << QStringLiteral("module Destroyed"); }
  void Modified() override { FLog << QStringLiteral("module Modified"); }
  // The only module entry with an argument: it logs the name as received, which is the full path
  // in the journal test.
  void ModuleRenamed(const QString& NewName) override { FLog << QStringLiteral("module ModuleRenamed %1").arg(NewName); }

 private:
  QStringList& FLog;
};

// Installs an editor and a module notifier on each file opened, as the add-in's notifier hub.
class THubNotifier final : public IOTAIDENotifier {
 public:
  // The root is kept only to look modules up later. Nothing is asked of the services while the hub
  // is being built.
  THubNotifier(std::shared_ptr<IInterface> Root, QStringList& Log) : FRoot(std::move(Root)), FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAIDENotifier::IID) ? static_cast<IOTAIDENotifier*>(this) : nullptr;
  }
  void Destroyed() override { FLog << QStringLiteral("IDE Destroyed"); }
  void FileNotification(TOTAFileNotification Code, const QString& FileName, bool&) override {
    // Logs before anything else, so the file's entry stands ahead of whatever the new notifiers
    // write.
    FLog << QStringLiteral("IDE %1 %2").arg(FileNotificationName(Code), FileName);
    // Closing and the other codes are only logged. Notifiers are installed once per opening and
    // end with their file.
    if (Code != ofnFileOpened) return;
    // The upper-cased name makes each opening check that the search ignores case. The module must
    // already be findable while the opening is being announced.
    const auto Module = Supports<IOTAModuleServices>(FRoot.lock())->FindModule(FileName.toUpper());
    // This ends only FileNotification, not the test, but it still marks the test as failed and
    // keeps a null module from being used.
    ASSERT_TRUE(Module);
    Module->AddNotifier(std::make_shared<TLogModuleNotifier>(FLog));
    // Installing during the opening matters: the view's insertion and activation follow this
    // notification, and an editor notifier added later would miss them.
    Module->ModuleFileEditors(0)->AddNotifier(std::make_shared<TLogEditorNotifier>(FLog));
  }

 private:
  // Weak, because the host holds the hub until shutdown. A strong reference would keep the root
  // alive for just as long, and a root released first could never expire.
  std::weak_ptr<IInterface> FRoot;
  QStringList& FLog;
};

using ServicesTest = THostTest;

TEST_F(ServicesTest, SwitchedOffServiceAnswersNullWhileTheOthersAnswer) {
  const char* const Ids[] = {IOTAServices::IID, IOTAModuleServices::IID, IOTAEditorServices::IID, IOTAMessageServices::IID,
                             IOTAActionServices::IID, IOTAWizardServices::IID, IOTAProjectFileStorage::IID};
  for (const char* Off : Ids) {
    SCOPED_TRACE(Off);
    // Each pass switches off one service, asks for all seven and expects null from that one alone.
    Host.SetServiceEnabled(Off, false);
    // The root is fetched again after the switch, so the answers belong to a root handed out with
    // the service off.
    const auto Root = Host.Services();
    for (const char* Id : Ids)
      EXPECT_EQ(Root->QueryInterface(Id) == nullptr, Id == Off) << Id;
    // Switched on again before the next pass, or the services would drop out one after another and
    // the check for exactly one null would fail.
    Host.SetServiceEnabled(Off, true);
    EXPECT_NE(Root->QueryInterface(Off), nullptr);
  }
}

TEST_F(ServicesTest, IteratorCanBeSwitchedOffAlone) {
  Host.OpenBuffer(QStringLiteral("A.pas"), "a");
  Host.OpenBuffer(QStringLiteral("B.pas"), "b");
  const auto Editors = Supports<IOTAEditorServices>(Host.Services());
  ASSERT_TRUE(Editors);
  const auto Iterator = Editors->GetEditBufferIterator();
  ASSERT_TRUE(Iterator);
  ASSERT_EQ(Iterator->Count(), 2);
  // The iterator lists buffers in the order of opening, while the top buffer is the one opened
  // last.
  EXPECT_EQ(Iterator->EditBuffers(0)->FileName(), QStringLiteral("A.pas"));
  EXPECT_EQ(Editors->TopBuffer()->FileName(), QStringLiteral("B.pas"));
  Host.SetServiceEnabled(IOTAEditBufferIterator::IID, false);
  EXPECT_EQ(Editors->GetEditBufferIterator(), nullptr);
  // The iterator can be reached by the method and by asking the editor services for the interface.
  // Both ways must be closed, and the rest of the service must still answer.
  EXPECT_EQ(Supports<IOTAEditBufferIterator>(Editors), nullptr);
  EXPECT_NE(Editors->TopBuffer(), nullptr);
}

TEST_F(ServicesTest, ServiceAskedFromAnotherThreadIsRecordedAndNull) {
  const auto Root = Host.Services();
  // Starts as a non-null pointer, so a null afterwards can only come from the call in the thread.
  void* Answer = Root.get();
  // The join comes before the result is read, so the two threads never touch the variable at the
  // same time.
  std::thread([&] { Answer = Root->QueryInterface(IOTAModuleServices::IID); }).join();
  EXPECT_EQ(Answer, nullptr);
  // The call is not only refused but recorded, so an add-in that asks from a worker thread shows
  // up in its tests.
  ExpectFailure(QStringLiteral("outside the main thread"));
}

TEST_F(ServicesTest, FindModuleIgnoresCaseAndCurrentModuleIsTheTop) {
  Host.OpenBuffer(QStringLiteral("/p/Main.pas"), "");
  const auto Other = Host.OpenBuffer(QStringLiteral("/p/Other.pas"), "");
  const auto Modules = Supports<IOTAModuleServices>(Host.Services());
  // The module answers the name it was opened with, not the spelling of the search.
  EXPECT_EQ(Modules->FindModule(QStringLiteral("/P/MAIN.PAS"))->FileName(), QStringLiteral("/p/Main.pas"));
  EXPECT_EQ(Modules->FindModule(QStringLiteral("/p/None.pas")), nullptr);
  EXPECT_EQ(Modules->CurrentModule()->FileName(), QStringLiteral("/p/Other.pas"));
  EXPECT_EQ(Modules->ModuleCount(), 2);
  // Switching takes an edit buffer, so it is asked from the module's first file editor. Without an
  // editor, null is passed on.
  Host.SwitchTo(Modules->Modules(0)->ModuleFileEditors(0) ? Supports<IOTAEditBuffer>(Modules->Modules(0)->ModuleFileEditors(0)) : nullptr);
  EXPECT_EQ(Modules->CurrentModule()->FileName(), QStringLiteral("/p/Main.pas"));
  // With two modules the valid indexes are 0 and 1; the first one past them answers null and is
  // recorded.
  EXPECT_EQ(Modules->Modules(2), nullptr);
  ExpectFailure(QStringLiteral("Modules(2) out of range"));
}

TEST_F(ServicesTest, NotificationJournalsWithAHubInstallingNotifiers) {
  TempDir Dir;
  QStringList Log;
  const auto Services = Supports<IOTAServices>(Host.Services());
  // The hub is registered before any file opens, since it installs its notifiers only on an
  // opening.
  const std::int32_t HubIndex = Services->AddNotifier(std::make_shared<THubNotifier>(Host.Services(), Log));
  EXPECT_EQ(HubIndex, 0);
  const QString Path = Dir.File(QStringLiteral("U.pas"));
  // A second file lies below the tested one, so there is something to switch to and something that
  // comes to the top after the close. The hub gives it notifiers too.
  const auto Other = Host.OpenBuffer(Dir.File(QStringLiteral("A.pas")), "");
  // Both records start empty after the first file's opening, so the exact lists below hold only
  // what the tested file causes.
  Log.clear();
  Host.ClearJournal();

  const auto Buffer = Host.OpenBuffer(Path, "ab");
  Host.TypeText(Buffer, "x");
  // The writer is a temporary that ends with the statement, so its insertion is complete before
  // the undo.
  Buffer->CreateUndoableWriter()->Insert("y");
  // Takes back the writer's "y" but not the typed "x", which is why the saved bytes are "xab".
  Buffer->Undo();
  const auto Module = Supports<IOTAModuleServices>(Host.Services())->FindModule(Path);
  ASSERT_TRUE(Module->Save());
  // Events after this carry the new name. The rename itself reaches the module notifier only.
  Host.Rename(Buffer, Dir.File(QStringLiteral("U.dfm")));
  Host.SwitchTo(Other);
  Host.SwitchTo(Buffer);
  Host.CloseBuffer(Buffer);
  // The save came before the rename, so the bytes are under the old name.
  EXPECT_EQ(Dir.Read(QStringLiteral("U.pas")), QByteArray("xab"));

  // The host's own journal: it names the receiver's kind and the file without its folder. Each
  // change, undo included, tells the editor before the module. Closing announces the file first,
  // then ends view, editor and module, and only then activates the file below.
  EXPECT_EQ(Host.Journal(), QStringList({
                                QStringLiteral("IDE FileNotification ofnFileOpened U.pas"),
                                QStringLiteral("Editor ViewNotification opInsert U.pas"),
                                QStringLiteral("Editor ViewActivated U.pas"),
                                QStringLiteral("Editor Modified U.pas"),  // typing
                                QStringLiteral("Module Modified U.pas"),
                                QStringLiteral("Editor Modified U.pas"),  // the writer
                                QStringLiteral("Module Modified U.pas"),
                                QStringLiteral("Editor Modified U.pas"),  // undo
                                QStringLiteral("Module Modified U.pas"),
                                QStringLiteral("Module BeforeSave U.pas"),
                                QStringLiteral("Module AfterSave U.pas"),
                                QStringLiteral("Module ModuleRenamed U.dfm"),
                                QStringLiteral("Editor ViewActivated A.pas"),
                                QStringLiteral("Editor ViewActivated U.dfm"),
                                QStringLiteral("IDE FileNotification ofnFileClosing U.dfm"),
                                QStringLiteral("Editor ViewNotification opRemove U.dfm"),
                                QStringLiteral("Editor Destroyed U.dfm"),
                                QStringLiteral("Module Destroyed U.dfm"),
                                QStringLiteral("Editor ViewActivated A.pas"),
                            }));
  // The same run as the notifiers saw it. Editor entries carry no file name, so the order alone
  // tells which file an activation belongs to. Names that are passed on come with their full path.
  EXPECT_EQ(Log, QStringList({
                     QStringLiteral("IDE ofnFileOpened %1").arg(Path),
                     QStringLiteral("editor ViewNotification opInsert"),
                     QStringLiteral("editor ViewActivated"),
                     QStringLiteral("editor Modified"),
                     QStringLiteral("module Modified"),
                     QStringLiteral("editor Modified"),
                     QStringLiteral("module Modified"),
                     QStringLiteral("editor Modified"),
                     QStringLiteral("module Modified"),
                     QStringLiteral("module BeforeSave"),
                     QStringLiteral("module AfterSave"),
                     QStringLiteral("module ModuleRenamed %1").arg(Dir.File(QStringLiteral("U.dfm"))),
                     QStringLiteral("editor ViewActivated"),  // A.pas
                     QStringLiteral("editor ViewActivated"),  // U.dfm
                     QStringLiteral("IDE ofnFileClosing %1").arg(Dir.File(QStringLiteral("U.dfm"))),
                     QStringLiteral("editor ViewNotification opRemove"),
                     QStringLiteral("editor Destroyed"),
                     QStringLiteral("module Destroyed"),
                     QStringLiteral("editor ViewActivated"),  // A.pas is top again
                 }));
  // Removing the hub does not remove what it installed. The closed file's notifiers ended with it,
  // so only the pair on the first file is left over.
  Services->RemoveNotifier(HubIndex);
  EXPECT_EQ(Host.Leftovers(), QStringList({QStringLiteral("editor notifier 0 on A.pas"), QStringLiteral("module notifier 0 on A.pas")}))
      << "the hub's notifiers on the first file";
  // They log into Log: end them while it lives.
  Host.ShutDown();
}

TEST_F(ServicesTest, CloseTable) {
  // The answer to the save question matters only for a modified file closed without force. The
  // "cancel" row stays open, "save" writes the new bytes, and "force" closes without writing
  // although the answer is Cancel.
  const struct {
    const char* Name;
    bool Modify;
    TSaveAnswer Answer;
    bool Force;
    bool Closes;
    QByteArray File;  // the file's bytes afterwards
  } Rows[] = {
      {"unmodified", false, TSaveAnswer::Cancel, false, true, "old"},
      {"cancel", true, TSaveAnswer::Cancel, false, false, "old"},
      {"discard", true, TSaveAnswer::Discard, false, true, "old"},
      {"save", true, TSaveAnswer::Save, false, true, "new"},
      {"force", true, TSaveAnswer::Cancel, true, true, "old"},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    // Hides the fixture's host inside the loop, so the counter, journal and module count of one
    // row cannot leak into the next.
    kyx::ota::host::TToolsAPIHost Host;  // a fresh host per row
    TempDir Dir;
    const QString Path = Dir.Write(QStringLiteral("U.pas"), "old");
    const auto Buffer = Host.OpenBuffer(Path, "old");
    // Replaces all three bytes of "old" by "new". The writer ends with this block, before the
    // module is asked to close.
    if (Row.Modify) {
      const auto Writer = Buffer->CreateUndoableWriter();
      Writer->DeleteTo(3);
      Writer->Insert("new");
    }
    Host.SetSaveAnswer(Row.Answer);
    // Drops the entries of the opening, so the filter below sees the close only.
    Host.ClearJournal();
    const auto Module = Supports<IOTAModuleServices>(Host.Services())->FindModule(Path);
    EXPECT_EQ(Module->Close(Row.Force), Row.Closes);
    // The question is asked once when there are changes to lose, and never under force or for an
    // unmodified file.
    EXPECT_EQ(Host.Counter(QStringLiteral("save questions")), Row.Modify && !Row.Force ? 1 : 0);
    // A cancelled close must not announce itself: listeners would let go of a file that stays
    // open.
    EXPECT_EQ(Host.Journal().filter(QStringLiteral("ofnFileClosing")).size(), Row.Closes ? 1 : 0);
    EXPECT_EQ(Supports<IOTAModuleServices>(Host.Services())->ModuleCount(), Row.Closes ? 0 : 1);
    EXPECT_EQ(Dir.Read(QStringLiteral("U.pas")), Row.File);
    // The cancelled row still has its module open. Force ends it without another question.
    if (!Row.Closes) {
      EXPECT_TRUE(Module->Close(true));
    }
    // The failures belong to this row's host, so they are checked before it goes out of scope.
    EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(QLatin1Char('\n')).toStdString();
  }
}

TEST_F(ServicesTest, IDENotifierLeftRegisteredIsDestroyedOnceAtShutDown) {
  QStringList Log;
  const auto Services = Supports<IOTAServices>(Host.Services());
  auto Hub = std::make_shared<THubNotifier>(Host.Services(), Log);
  // Watches the hub without owning it, so the checks can tell the host's reference from the
  // test's.
  const std::weak_ptr<THubNotifier> Watch = Hub;
  Services->AddNotifier(Hub);
  // The host now holds the only strong reference, so the hub lives exactly as long as its
  // registration.
  Hub.reset();
  EXPECT_EQ(Host.Leftovers(), QStringList({QStringLiteral("IDE notifier 0 on the services")}));
  std::weak_ptr<IInterface> RootRef = Host.Services();
  const_cast<std::shared_ptr<IOTAServices>&>(Services).reset();
  // An IDE may end the root first and the registered objects later.
  Host.ReleaseRoot();
  // This also proves that the registered hub does not hold the root: it is still alive on the next
  // line while the root is gone.
  EXPECT_TRUE(RootRef.expired());
  EXPECT_FALSE(Watch.expired());
  Host.ShutDown();
  // Ending twice must leave a single "IDE Destroyed" in the log.
  Host.ShutDown();
  EXPECT_EQ(Log, QStringList({QStringLiteral("IDE Destroyed")}));
  EXPECT_TRUE(Watch.expired());
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

TEST_F(ServicesTest, SaveThatCannotWriteIsRecordedAndFalse) {
  TempDir Dir;
  // A folder where the file should be.
  const QString Path = Dir.File(QStringLiteral("U.pas"));
  // The path now names a folder, so opening it as a file for writing fails while the buffer itself
  // is fine.
  ASSERT_TRUE(QDir().mkpath(Path));
  Host.OpenBuffer(Path, "x");
  const auto Module = Supports<IOTAModuleServices>(Host.Services())->CurrentModule();
  // A failed save answers false to the caller and is recorded with the host as well.
  EXPECT_FALSE(Module->Save());
  ExpectFailure(QStringLiteral("Save could not write"));
}

using MessageServicesTest = THostTest;

TEST_F(MessageServicesTest, ToolMessagesKeepEveryField) {
  const auto Messages = Supports<IOTAMessageServices>(Host.Services());
  ASSERT_TRUE(Messages);
  const auto Kyx = Messages->AddMessageGroup(QStringLiteral("Kyx"));
  // Group names match in any case and the first spelling stays: the messages below are listed
  // under "Kyx".
  EXPECT_EQ(Messages->AddMessageGroup(QStringLiteral("KYX")), Kyx);
  const auto Other = Messages->AddMessageGroup(QStringLiteral("Other"));
  EXPECT_EQ(Messages->GroupCount(), 2);
  EXPECT_EQ(Messages->GetGroup(1), Other);
  // Groups can be fetched by index or by name. An unknown name answers null without a recorded
  // failure.
  EXPECT_EQ(Messages->GetGroup(QStringLiteral("other")), Other);
  EXPECT_EQ(Messages->GetGroup(QStringLiteral("none")), nullptr);

  // Messages are numbered from 1, which leaves 0 free to mean no parent when passed in and no
  // message when returned.
  const std::int32_t First = Messages->AddToolMessage(QStringLiteral("/p/U.pas"), QStringLiteral("Unit not found"), QStringLiteral("[Kyx]"), 12, 5, 0, Kyx);
  EXPECT_EQ(First, 1);
  EXPECT_EQ(Messages->AddToolMessage(QString(), QStringLiteral("detail ä"), QString(), 0, 0, First, Other), 2);
  // A message without a group goes to the first group, as its row below shows.
  EXPECT_EQ(Messages->AddToolMessage(QString(), QStringLiteral("default group"), QString(), 1, 1, 0, nullptr), 3);
  // The parent 9 does not exist, so nothing is stored and 0 comes back. That is why only three
  // rows are listed after four calls.
  EXPECT_EQ(Messages->AddToolMessage(QString(), QStringLiteral("orphan"), QString(), 0, 0, 9, Kyx), 0);
  ExpectFailure(QStringLiteral("unknown message 9"));
  Messages->ShowMessageView(Other);
  // Showing the view without a group is kept as a null name, not replaced by the first group.
  Messages->ShowMessageView(nullptr);

  const std::vector<kyx::ota::host::TToolMessage> Rows = Host.Messages();
  // Stops the test on a wrong count, since the rows are then read by index.
  ASSERT_EQ(Rows.size(), 3u);
  const auto Row = [](const kyx::ota::host::TToolMessage& M) {
    // Joins all seven fields with bars, so an empty field still shows its place and two swapped
    // fields are noticed. In the second row the 1 is the parent's number.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(M.FileName, M.Text, M.Prefix).arg(M.Line).arg(M.Column).arg(M.Parent).arg(M.Group);
  };
  EXPECT_EQ(Row(Rows[0]), QStringLiteral("/p/U.pas|Unit not found|[Kyx]|12|5|0|Kyx"));
  EXPECT_EQ(Row(Rows[1]), QStringLiteral("|detail ä||0|0|1|Other"));
  EXPECT_EQ(Row(Rows[2]), QStringLiteral("|default group||1|1|0|Kyx"));
  EXPECT_EQ(Host.ShownMessageGroups(), QStringList({QStringLiteral("Other"), QString()}));
}

// A module's literal texts live in the module: the host keeps copies of its own, so that its
// message view never reads a module that was unloaded meanwhile.
TEST_F(MessageServicesTest, TheHostKeepsItsOwnCopiesOfTheTexts) {
  const auto Messages = Supports<IOTAMessageServices>(Host.Services());
  ASSERT_TRUE(Messages);
  // The texts are kept in variables because the checks compare their data addresses with those the
  // host holds.
  const QString Name = QStringLiteral("Kyx");
  const QString File = QStringLiteral("/p/U.pas");
  const QString Text = QStringLiteral("Unit not found");
  const QString Prefix = QStringLiteral("[Kyx]");
  const auto Group = Messages->AddMessageGroup(Name);
  ASSERT_TRUE(Group);
  Messages->AddToolMessage(File, Text, Prefix, 1, 1, 0, Group);
  EXPECT_EQ(Group->Name(), Name);
  // Copying a QString only shares its data, and a literal's data lies in the module itself. Equal
  // text at a different address shows that the host made a real copy.
  EXPECT_NE(Group->Name().constData(), Name.constData());
  const std::vector<kyx::ota::host::TToolMessage> Rows = Host.Messages();
  ASSERT_EQ(Rows.size(), 1u);
  // References are enough: the kept strings belong to Rows, which outlives the table.
  const struct {
    const char* Field;
    const QString& Kept;
    const QString& Given;
  } cases[] = {{"group", Rows[0].Group, Name}, {"file", Rows[0].FileName, File}, {"text", Rows[0].Text, Text},
               {"prefix", Rows[0].Prefix, Prefix}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    EXPECT_EQ(c.Kept, c.Given);
    // Equal text alone would also pass for shared data, so the addresses must differ for each
    // field.
    EXPECT_NE(c.Kept.constData(), c.Given.constData());
  }
  // What the module left empty stays empty.
  Messages->AddToolMessage(QString(), Text, QString(), 0, 0, 0, Group);
  // Checks for null, not just empty: the deep copy must not turn a missing file name into an empty
  // one.
  EXPECT_TRUE(Host.Messages().back().FileName.isNull());
}

using ActionServicesTest = THostTest;

TEST_F(ActionServicesTest, OpenFileReadsTheDiskOnceAndReloadClearsUndo) {
  TempDir Dir;
  const QString Path = Dir.Write(QStringLiteral("U.pas"), "one\r\n");
  const auto Actions = Supports<IOTAActionServices>(Host.Services());
  ASSERT_TRUE(Actions);
  // A file that is not on the disk cannot be opened, and false is the whole answer; no failure is
  // recorded.
  EXPECT_FALSE(Actions->OpenFile(Dir.File(QStringLiteral("None.pas"))));
  ASSERT_TRUE(Actions->OpenFile(Path));
  EXPECT_TRUE(Actions->OpenFile(Path));  // open already: shown, not opened again
  EXPECT_EQ(Host.Journal().filter(QStringLiteral("ofnFileOpened")).size(), 1);
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  EXPECT_EQ(Host.BufferBytes(Buffer), "one\r\n");
  // Gives the buffer a change that could be undone, so the failing Undo after the reload means
  // something.
  Host.TypeText(Buffer, "x");
  // Changes the file behind the open buffer, which goes on holding its own text until ReloadFile
  // is called.
  Dir.Write(QStringLiteral("U.pas"), "two");
  Host.ClearJournal();
  ASSERT_TRUE(Actions->ReloadFile(Path));
  EXPECT_EQ(Host.BufferBytes(Buffer), "two");
  // The typed "x" belongs to the text before the reload and can no longer be taken back.
  EXPECT_FALSE(Buffer->Undo());
  // A reload counts as one modification of the same buffer. The file is not closed and opened
  // again, so notifiers installed on it stay in place.
  EXPECT_EQ(Host.Journal(), QStringList({QStringLiteral("Editor Modified U.pas"), QStringLiteral("Module Modified U.pas")}));
  // Nothing is open under this name and no such file exists, so there is nothing to reload.
  EXPECT_FALSE(Actions->ReloadFile(Dir.File(QStringLiteral("None.pas"))));
}

}  // namespace
}  // namespace kyx::test
