// The file module cache: entries by file name, fetching a file's text, change detection by time
// stamps and file signatures, the background file check, excluded modules in the registry, the
// known modules behind the type queries, and the worker running for real over files on disk.
//
// Modules are files with the extension "kxt", read by the line explorer of the module cache's
// test support (one item per line, "class TName(TAncestor)" for a class).
#include "Caches/FileModuleCaches.h"
#include "Caches/CachedTypes.h"
#include "Caches/KnownModules.h"
#include "ModuleCacheTestSupport.h"

#include "Common/JarnexLog.h"
#include "Engine/CodePreferences.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Windows/Registry.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/MessageRecorder.h"
#include "World/Timers.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace kyx::test {
namespace {

// Ties the extension "kxt" to the Pascal language kind. SetUp registers it through OptionsClassOf,
// which is why the entries these tests make for .kxt files report lanPascal.
class TKxtOptions : public TModuleExplorerOptions {
public:
  TKxtOptions() { SetFileExtensions(QStringLiteral("kxt")); }
  static std::unique_ptr<TModuleExplorerOptions> Create() { return std::make_unique<TKxtOptions>(); }
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
};

// A file cache with editor buffers held in memory, and a record of the entries whose stamps
// were looked at.
class TTestFileCache : public TFileModuleCache {
public:
  const char* ClassName() const override { return "TTestFileCache"; }

  // Buffers are looked up by the lower-case file name. On a miss it returns false with Code and
  // the entry's stamp untouched, and the text then comes from the file.
  bool GetBufferedModuleCode(TModuleInfo* Info, QString& Code) override {
    const QString key = Info->ModuleName().toLower();
    if (!Buffers.contains(key)) return false;
    Code = Buffers.value(key);
    // The stamp is set together with the text, so a later GetBufferedTimeStamp finds the same
    // value. Both methods must fall back to the same 1, or a buffer without a stamp of its own
    // would look changed at the first check.
    Info->SetTimeStamp(BufferStamps.value(key, 1));
    return true;
  }
  bool GetBufferedTimeStamp(TModuleInfo* Info, int32_t& Age) override {
    // Recorded ahead of the buffer lookup, so entries that have no buffer are listed too. The test
    // of the file check reads the order of its walk from here.
    Checked.append(QFileInfo(Info->ModuleName()).fileName());
    const QString key = Info->ModuleName().toLower();
    if (!Buffers.contains(key)) return false;
    Age = BufferStamps.value(key, 1);
    return true;
  }
  // Makes the entries of a new model, in the order of DefaultFiles. Names of files that do not
  // exist may stand in the list; they get no entry.
  void InsertDefaultFiles() override {
    TStringList files;
    for (const QString& f : DefaultFiles) files.Add(f);
    FilesToModuleInfos(files);
  }
  bool IsBufferedFile(const QString& FileName) override { return Buffers.contains(FileName.toLower()); }
  // Replaces the text of a buffer that is already there and leaves its stamp alone. The false for
  // an unknown name is what sends SaveFileCode on to write the file itself.
  bool SaveBufferedModuleCode(TModuleInfo* Info, const QString& Code) override {
    const QString key = Info->ModuleName().toLower();
    if (!Buffers.contains(key)) return false;
    Buffers[key] = Code;
    return true;
  }
  // A fixed answer keeps the tests independent of the mouse of the machine they run on.
  bool IsMouseCaptured() const override { return false; }

  QMap<QString, QString> Buffers;  // by lower-case file name
  // Uses the same lower-case keys as Buffers; a missing entry is read as stamp 1.
  QMap<QString, int32_t> BufferStamps;
  // File names without their folder, in the order they were looked at. It grows until a test
  // clears it.
  QStringList Checked;
  // Read by InsertDefaultFiles, so a change takes effect with the next NewModel.
  QStringList DefaultFiles;
};

// Sets up the global registries, timers and options around each test, but makes no cache: a test
// calls StartCache itself, because the worker options have to be chosen before the cache exists.
// Until then Cache is null.
class FileModuleCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeSourceLanguages();
    // The explorer registry is torn down before it is built, so the test starts from a new one
    // whatever was set up before, and the two registrations below go into it.
    FinalizeModuleExplorers();
    InitializeModuleExplorers();
    ExplorerRegistry->RegisterExplorerOptions(OptionsClassOf<TKxtOptions>());
    ExplorerRegistry->RegisterExplorer(ExplorerClassOf<TLineExplorer>());
    InitializeTimers();
    InitializeKnownModules();
    ParseGate().Reset();
    // The delay is one value for the whole process, so the old one is kept for TearDown. With
    // zero, the worker tests do not have to sit through the usual wait before a changed module is
    // parsed again.
    FSavedDelay = ModCacheReparseDelay.load();
    ModCacheReparseDelay = 0;
    DebugOptions().SetBkGndParsing(true);
    DebugOptions().SetCheckTimeStamps(true);
    DebugOptions().SetFileSyncCheck(true);
    // Exceptions that reach the application are collected as texts instead of being shown. The
    // handler captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    FPreviousHandler =
        SetApplicationExceptionHandler([this](const std::exception& E) { Reported << ExceptionMessage(E); });
  }

  void TearDown() override {
    // The gate opens before the cache goes, so a worker held there can run on while it is being
    // stopped.
    ParseGate().Release();
    // The cache is freed ahead of the known modules, timers, explorers and languages it works
    // with. Moving this below their Finalize calls would leave a living cache, perhaps with a
    // running worker, on top of things already gone.
    CacheHolder.reset();
    SetApplicationExceptionHandler(FPreviousHandler);
    ModCacheReparseDelay = FSavedDelay;
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    DebugOptions().SetBkGndParsing(true);
    DebugOptions().SetCheckTimeStamps(true);
    DebugOptions().SetFileSyncCheck(true);
    FinalizeKnownModules();
    FinalizeTimers();
    FinalizeModuleExplorers();
    FinalizeSourceLanguages();
    FreePreferences();
    SetTickCountSource({});
  }

  // WithWorker: the background parser runs and finished trees are swapped in when idle.
  void StartCache(bool WithWorker) {
    DebugOptions().SetCreateThread(WithWorker);
    DebugOptions().SetAppEvents(WithWorker);
    // The two options above are set first, so they already hold while CreateCache builds the
    // cache.
    CacheHolder = TModuleCache::CreateCache<TTestFileCache>();
    // The cast holds because CreateCache was given this very class. CacheHolder owns the object;
    // Cache is a borrowed pointer and is no longer valid once the holder is reset.
    Cache = static_cast<TTestFileCache*>(CacheHolder.get());
  }

  QString Write(const QString& Name, const QByteArray& Bytes) const { return Dir.Write(Name, Bytes); }
  // Opens the file for writing as well, since changing a file's time needs more than read access.
  // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test runs
  // on.
  static void SetModified(const QString& File, const QDateTime& Time) {
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(Time, QFileDevice::FileModificationTime));
  }

  // Declared ahead of CacheHolder and therefore destroyed after it, so the folder outlasts a cache
  // that still refers to its files.
  TempDir Dir;
  std::unique_ptr<TModuleCache> CacheHolder;
  TTestFileCache* Cache = nullptr;
  QStringList Reported;  // what reached the application's exception handler

private:
  int32_t FSavedDelay = 5000;
  TExceptionEvent FPreviousHandler;
};

// --- entries by file name --------------------------------------------------------------------

TEST_F(FileModuleCacheTest, OnlyExistingOrBufferedFilesOfARegisteredLanguageThatAreNotExcludedAreCached) {
  StartCache(false);
  const QString unit = Write(Q("Unit.kxt"), "alpha");
  const QString other = Write(Q("notes.txt"), "alpha");
  const QString excluded = Write(Q("Skip.kxt"), "alpha");
  // The entry has neither extension nor the file's upper-case S, yet it matches Skip.kxt: a bare
  // name is compared with the module's name, ignoring case.
  Cache->ExcludedModules().Add(Q("skip"));
  Cache->Buffers[Dir.File(Q("Open.kxt")).toLower()] = Q("beta");
  struct TCase {
    QString Name;
    bool Cached;
  };
  const TCase cases[] = {
      {unit, true},
      {Dir.File(Q("Open.kxt")), true},  // only in an editor buffer
      {Dir.File(Q("Missing.kxt")), false},
      {other, false},
      {excluded, false},
      {QString(), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    EXPECT_EQ(Cache->IsCachedModuleFile(c.Name), c.Cached);
    TModuleInfo* info = Cache->ReferToModuleInfo(c.Name);
    EXPECT_EQ(info != nullptr, c.Cached);
    if (info) {
      EXPECT_EQ(info->ModuleName(), c.Name);
      EXPECT_EQ(info->Module()->FileName(), c.Name);
      EXPECT_EQ(info->Module()->LanguageKind(), lanPascal);
      // A new entry starts as msModified because its text has not been fetched yet.
      EXPECT_EQ(info->State(), msModified);
    }
  }
  // Of the six names the two accepted ones have an entry; asking for a refused name leaves nothing
  // behind in the list.
  EXPECT_EQ(Cache->Count(), 2);
}

TEST_F(FileModuleCacheTest, AFileKeepsItsEntryAndIDsCountFromOneAfterEachNewModel) {
  StartCache(false);
  const QString a = Write(Q("A.kxt"), "alpha");
  const QString b = Write(Q("B.kxt"), "beta");
  TModuleInfo* infoA = Cache->ReferToModuleInfo(a);
  TModuleInfo* infoB = Cache->ReferToModuleInfo(b);
  ASSERT_TRUE(infoA && infoB);
  EXPECT_EQ(infoA->ID(), 1);
  EXPECT_EQ(infoB->ID(), 2);
  // Cuts the five characters of "A.kxt" off the path and appends "a.KXT". The same entry comes
  // back, so names are compared without regard to case and no second entry appears.
  EXPECT_EQ(Cache->ReferToModuleInfo(a.left(a.size() - 5) + Q("a.KXT")), infoA);
  EXPECT_EQ(Cache->Count(), 2);

  // A temporary entry of GetFileCode takes an ID without joining the list.
  QString code;
  Cache->GetFileCode(Write(Q("C.kxt"), "gamma"), code);
  EXPECT_EQ(code, Q("gamma"));
  // A took 1 and B took 2, so the temporary entry for C took 3, while the list still holds two.
  EXPECT_EQ(Cache->CurModuleID(), 3);
  EXPECT_EQ(Cache->Count(), 2);

  // The missing file in the middle uses up neither a place nor an ID: B becomes entry 0 with ID 1,
  // although it had ID 2 before, and A becomes entry 1 with ID 2.
  Cache->DefaultFiles = QStringList{b, Dir.File(Q("Missing.kxt")), a};
  Cache->NewModel();
  ASSERT_EQ(Cache->Count(), 2);
  EXPECT_EQ(Cache->Modules(0)->ModuleName(), b);
  EXPECT_EQ(Cache->Modules(0)->ID(), 1);
  EXPECT_EQ(Cache->Modules(1)->ID(), 2);
  // The new model's code is handed out at once.
  EXPECT_EQ(Cache->Modules(0)->State(), msCodeAssigned);
  EXPECT_EQ(Cache->Modules(0)->Code(), Q("beta"));
}

TEST_F(FileModuleCacheTest, ReferToModuleParsesTheFileAtOnce) {
  StartCache(false);
  const QString a = Write(Q("A.kxt"), "alpha\nclass TFoo(TBar)\n");
  TModuleItem* tree = Cache->ReferToModule(a);
  ASSERT_NE(tree, nullptr);
  // Each line gives one item. The class line is named by its class alone; the ancestor in brackets
  // is not part of the name.
  EXPECT_EQ(ItemNames(tree), (QStringList{Q("alpha"), Q("TFoo")}));
  TModuleInfo* info = Cache->ReferToModuleInfo(a);
  EXPECT_EQ(info->State(), msSynchronized);
  EXPECT_EQ(Cache->ReferToModule(info->ID()), tree);
  EXPECT_EQ(Cache->ReferToModule(99), nullptr);
  EXPECT_EQ(Cache->ReferToModule(Dir.File(Q("Missing.kxt"))), nullptr);

  // A renamed module is found by its new name, and its tree carries that name.
  const QString renamed = Dir.File(Q("Renamed.kxt"));
  // The file is moved on disk as well, so the new name is also that of an existing file.
  ASSERT_TRUE(QFile::rename(a, renamed));
  info->SetModuleName(renamed);
  EXPECT_EQ(Cache->ReferToModuleInfo(renamed), info);
  EXPECT_EQ(info->Module()->FileName(), renamed);
  // SetModuleName changes the entry in place; looking it up by the new name has not added a second
  // one.
  EXPECT_EQ(Cache->Count(), 1);
}

// --- fetching text ---------------------------------------------------------------------------

TEST_F(FileModuleCacheTest, AnEmptyOrMissingFileMakesTheEntryUnavailableAndGivesAnEmptyTree) {
  StartCache(false);
  const QString empty = Write(Q("Empty.kxt"), "");
  TModuleInfo* info = Cache->ReferToModuleInfo(empty);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Cache->GetModuleCode(info), QString());
  EXPECT_EQ(info->State(), msUnavailable);
  // An empty file still has a time stamp. The value -1 means that there is no file, as the second
  // half of the test shows.
  EXPECT_NE(info->TimeStamp(), -1);
  // The fetch above left the entry at msUnavailable. Setting it back makes AssignCode go through
  // the fetch again from the start.
  info->SetState(msModified);
  Cache->AssignCode(info);  // through msUnavailable to the empty snapshot
  EXPECT_EQ(info->State(), msCodeAssigned);
  EXPECT_TRUE(info->ForceSynchronization());
  EXPECT_EQ(info->Module()->ChildCount(), 0);

  const QString gone = Write(Q("Gone.kxt"), "alpha");
  TModuleInfo* goneInfo = Cache->ReferToModuleInfo(gone);
  ASSERT_TRUE(goneInfo->ForceSynchronization());
  ASSERT_TRUE(QFile::remove(gone));
  // The entry was synchronised with the stamp of a real file, so the disappearance counts as a
  // change. Synchronising then still succeeds: it replaces the old tree with an empty one and sets
  // the stamp to -1.
  Cache->CheckTimeStamp(goneInfo);
  EXPECT_EQ(goneInfo->State(), msModified);
  EXPECT_TRUE(goneInfo->ForceSynchronization());
  EXPECT_EQ(goneInfo->TimeStamp(), -1);
  EXPECT_EQ(goneInfo->Module()->ChildCount(), 0);
  EXPECT_TRUE(Reported.isEmpty()) << "a missing file is not an error";
}

// The length 12 is passed with the bytes because they contain zeros, at the first of which a plain
// C string would end: two bytes of byte-order mark and five characters of two bytes each.
TEST_F(FileModuleCacheTest, AFileInAnEncodingThatCannotBeDecodedGivesAnEmptyTreeWithAMessage) {
  StartCache(false);
  // UTF-16 big-endian with its byte-order mark: "alpha".
  const QString file = Write(Q("Wide.kxt"), QByteArray("\xFE\xFF\0a\0l\0p\0h\0a", 12));
  TModuleInfo* info = Cache->ReferToModuleInfo(file);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Cache->GetModuleCode(info), QString());
  EXPECT_TRUE(info->UnsupportedEncoding());
  EXPECT_EQ(info->State(), msModified) << "not passed through msUnavailable";
  info->SetState(msModified);
  ASSERT_TRUE(info->ForceSynchronization());
  EXPECT_EQ(info->Module()->ChildCount(), 0);
  ASSERT_EQ(info->Errors()->MsgCount(), 1);
  EXPECT_EQ(info->Errors()->Messages(0)->Message(), Q("Unsupported text encoding"));
  // GetFileCode gives its caller a text and no entry on which a flag or message could be left, so
  // it throws where GetModuleCode marks the entry and returns an empty text.
  EXPECT_THROW(
      {
        QString code;
        Cache->GetFileCode(file, code);
      },
      EUnsupportedTextEncoding);
}

TEST_F(FileModuleCacheTest, AFileThatCannotBeReadIsReportedOnceAndNotFetchedAgainUntilItChanges) {
  StartCache(false);
  const QString file = Write(Q("Odd.kxt"), "alpha");
  TModuleInfo* info = Cache->ReferToModuleInfo(file);
  ASSERT_TRUE(info->ForceSynchronization());
  // A folder of the same name cannot be read as text.
  ASSERT_TRUE(QFile::remove(file));
  // The name still exists on disk, so this is not the case of a missing file: the check sees a
  // change, and the fetch that follows fails with an error.
  ASSERT_TRUE(QDir().mkdir(file));
  Cache->CheckTimeStamp(info);
  ASSERT_EQ(info->State(), msModified);
  EXPECT_TRUE(info->ForceSynchronization());
  EXPECT_EQ(info->Module()->ChildCount(), 0);
  // The read error goes to the application's handler and does not come out of
  // ForceSynchronization, which returns true with an empty tree.
  EXPECT_EQ(Reported.size(), 1);

  // The file checks that follow see nothing new; a fetch forced by a client reports nothing.
  for (int i = 0; i < 3; ++i) Cache->CheckTimeStamp(info);
  EXPECT_EQ(info->State(), msSynchronized);
  // Stands for a client that asks for the text again. The folder has not changed since the
  // failure, so the count of reports stays at one.
  info->SetState(msModified);
  EXPECT_TRUE(info->ForceSynchronization());
  EXPECT_EQ(Reported.size(), 1);

  // Readable again: fetched and parsed as usual.
  ASSERT_TRUE(QDir().rmdir(file));
  Write(Q("Odd.kxt"), "beta");
  Cache->CheckTimeStamp(info);
  ASSERT_EQ(info->State(), msModified);
  EXPECT_TRUE(info->ForceSynchronization());
  EXPECT_EQ(ItemNames(info->Module()), QStringList{Q("beta")});
  EXPECT_EQ(Reported.size(), 1);
}

TEST_F(FileModuleCacheTest, BuffersSupplyAndTakeTextBeforeTheFile) {
  StartCache(false);
  const QString file = Write(Q("Buf.kxt"), "on disk");
  Cache->Buffers[file.toLower()] = Q("in editor");
  // A value unlike a real file time, so the check below can tell that the entry took the buffer's
  // stamp and not the one of the file on disk.
  Cache->BufferStamps[file.toLower()] = 77;
  TModuleInfo* info = Cache->ReferToModuleInfo(file);
  EXPECT_EQ(Cache->GetModuleCode(info), Q("in editor"));
  EXPECT_EQ(info->TimeStamp(), 77);
  QString code;
  Cache->GetFileCode(file, code);
  EXPECT_EQ(code, Q("in editor"));

  // The buffer is offered the text first and accepts it, which is why the file keeps its old
  // content.
  Cache->SaveFileCode(file, Q("saved into the buffer"));
  EXPECT_EQ(Cache->Buffers.value(file.toLower()), Q("saved into the buffer"));
  EXPECT_EQ(Dir.Read(Q("Buf.kxt")), QByteArray("on disk"));

  const QString plain = Dir.File(Q("Plain.kxt"));
  // Without a buffer the file is written as UTF-8 with a byte-order mark: three bytes of mark, one
  // for x and two for the accented letter, six in all. Reading it back drops the mark again.
  Cache->SaveFileCode(plain, Q("x\u00e9"));
  EXPECT_EQ(Dir.Read(Q("Plain.kxt")), QByteArray("\xEF\xBB\xBFx\xC3\xA9"));
  Cache->GetFileCode(plain, code);
  EXPECT_EQ(code, Q("x\u00e9"));
}

// --- change detection ------------------------------------------------------------------------

TEST_F(FileModuleCacheTest, AChangeIsSeenByAgeSizeOrFullPrecisionTimeAndOnlyPastTheDelayState) {
  StartCache(false);
  const QDateTime t0(QDate(2024, 1, 2), QTime(10, 0, 0));
  struct TCase {
    const char* Name;
    QByteArray NewText;
    qint64 ShiftMS;  // of the modification time
    bool Modified;
  };
  // Each changed row leaves the other signs alone as far as it can. In the second the size stays 4
  // and the half second is too little for the age; in the third the time is equal and the size
  // goes from 4 to 6. The first row writes the same text again and restores the time, which must
  // not count as a change.
  const TCase cases[] = {
      {"untouched", "abcd", 0, false},
      {"same size, half a second later", "wxyz", 500, true},  // within the age's two seconds
      {"other size, same time", "abcdef", 0, true},
      {"four seconds later", "abcd", 4000, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString file = Write(Q("Stamp.kxt"), "abcd");
    // Has to follow the write, which sets the modification time to the present.
    SetModified(file, t0);
    // Drops the entry of the previous row along with its remembered stamp. DefaultFiles is empty,
    // so the list starts empty for each row.
    Cache->NewModel();
    TModuleInfo* info = Cache->ReferToModuleInfo(file);
    ASSERT_TRUE(info->ForceSynchronization());
    Write(Q("Stamp.kxt"), c.NewText);
    SetModified(file, t0.addMSecs(c.ShiftMS));
    Cache->CheckTimeStamp(info);
    EXPECT_EQ(info->State(), c.Modified ? msModified : msSynchronized);
  }

  // Entries not yet past msDelayModified are not looked at, nor anything with the option off.
  const QString file = Write(Q("Quiet.kxt"), "abcd");
  TModuleInfo* info = Cache->ReferToModuleInfo(file);
  ASSERT_TRUE(info->ForceSynchronization());
  Write(Q("Quiet.kxt"), "abcdefgh");
  // The size has gone from 4 to 8, so a look at the file would find the change. That the state
  // stays put shows that the check returned early.
  info->SetState(msDelayModified);
  Cache->CheckTimeStamp(info);
  EXPECT_EQ(info->State(), msDelayModified);
  info->SetState(msSynchronized);
  // The same unnoticed change is still on disk; now it is the option that keeps it from being
  // seen.
  DebugOptions().SetCheckTimeStamps(false);
  Cache->CheckTimeStamp(info);
  EXPECT_EQ(info->State(), msSynchronized);
}

TEST_F(FileModuleCacheTest, ABufferedModuleIsComparedByTheBuffersStamp) {
  StartCache(false);
  const QString file = Write(Q("Buf.kxt"), "disk");
  Cache->Buffers[file.toLower()] = Q("editor");
  Cache->BufferStamps[file.toLower()] = 5;
  TModuleInfo* info = Cache->ReferToModuleInfo(file);
  ASSERT_TRUE(info->ForceSynchronization());
  Write(Q("Buf.kxt"), "disk changed");  // the file does not matter while a buffer holds it
  Cache->CheckTimeStamp(info);
  EXPECT_EQ(info->State(), msSynchronized);
  Cache->BufferStamps[file.toLower()] = 6;
  // Coming back to the application checks the entries at once, without waiting for the timer. The
  // stamp has gone from 5 to 6 while the buffer's text is the same, so the stamp alone decides.
  Cache->ApplicationActivate(nullptr);
  EXPECT_EQ(info->State(), msModified);
}

TEST_F(FileModuleCacheTest, TheFileCheckWalksTheListBackwardsAStepAtATimeThenRests) {
  uint32_t now = 1000;
  // Installed before the cache is created, so that its timer counts from this clock and the test
  // decides when it is due.
  SetTickCountSource([&] { return now; });
  StartCache(false);
  for (const char* name : {"A.kxt", "B.kxt", "C.kxt"}) {
    TModuleInfo* info = Cache->ReferToModuleInfo(Write(Q(name), "x"));
    ASSERT_TRUE(info->ForceSynchronization());
  }
  // Drops whatever loading the three files recorded, so that the list shows the work of the timer
  // alone.
  Cache->Checked.clear();
  TOneShotTimer* timer = Cache->FileCheckTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), IdleFileCheckDelay);
  // INT_MAX means that no walk is under way; the next tick then begins with the last entry of the
  // list.
  EXPECT_EQ(Cache->FileCheckIndex(), INT_MAX);

  // Advances the clock by Ms and lets the pool fire what is due.
  auto advance = [&](uint32_t Ms) {
    now += Ms;
    TimerPool()->Tick();
  };
  // Stops 200 ms short of the idle delay; the 300 ms that follow go 100 ms past it and fire the
  // first tick.
  advance(IdleFileCheckDelay - 200);
  EXPECT_TRUE(Cache->Checked.isEmpty());
  advance(300);
  EXPECT_EQ(Cache->Checked, QStringList{Q("C.kxt")});
  // One tick looks at one entry. While entries remain, the timer runs at the short interval.
  EXPECT_EQ(timer->Interval(), LoopFileCheckDelay);
  // The first step takes B and the second A. With A the list is done, so the timer returns to the
  // idle interval and the index to INT_MAX.
  advance(LoopFileCheckDelay + 1);
  advance(LoopFileCheckDelay + 1);
  EXPECT_EQ(Cache->Checked, (QStringList{Q("C.kxt"), Q("B.kxt"), Q("A.kxt")}));
  EXPECT_EQ(timer->Interval(), IdleFileCheckDelay);
  EXPECT_EQ(Cache->FileCheckIndex(), INT_MAX);
  advance(LoopFileCheckDelay + 1);
  EXPECT_EQ(Cache->Checked.size(), 3) << "resting";
  // Together with the step before, the idle delay has now passed, and a new walk begins at the end
  // of the list with C.
  advance(IdleFileCheckDelay);
  EXPECT_EQ(Cache->Checked.size(), 4);
  EXPECT_EQ(Cache->Checked.last(), Q("C.kxt"));

  // Switched off: the check stops and stays off.
  DebugOptions().SetFileSyncCheck(false);
  advance(LoopFileCheckDelay + 1);
  DebugOptions().SetFileSyncCheck(true);
  advance(IdleFileCheckDelay + 1);
  EXPECT_EQ(Cache->Checked.size(), 4);
}

TEST_F(FileModuleCacheTest, TheFileCheckOfAnEmptyListRestsAndTerminateStopsIt) {
  StartCache(false);
  // Called directly, without waiting for the timer. An empty list has no last entry to begin with,
  // so the tick has to leave the index at rest.
  Cache->FileCheckTimerTick();
  EXPECT_EQ(Cache->FileCheckIndex(), INT_MAX);
  EXPECT_EQ(Cache->FileCheckTimer()->Interval(), IdleFileCheckDelay);
  Cache->Terminate();
  EXPECT_EQ(Cache->FileCheckTimer(), nullptr);
  EXPECT_TRUE(Cache->Terminated());
  Cache->FileCheckTimerTick();  // a tick that was already under way does nothing
}

// --- excluded modules ------------------------------------------------------------------------

class ExcludedModulesTest : public FileModuleCacheTest {
protected:
  void SetUp() override {
    FileModuleCacheTest::SetUp();
    StartCache(false);
    // The key carries the name of the running test, so the tests do not see each other's values.
    FKey = QStringLiteral("Software\\KyxTest\\%1\\ExcludedModules")
               .arg(Q(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    Cache->SetExclModulesRegPath(FKey);
  }
  void TearDown() override {
    TRegistry reg;
    // Must come before the next test of that name runs, as the registry outlives the process.
    reg.DeleteKey(FKey);
    FileModuleCacheTest::TearDown();
  }
  // Writes the key's string values.
  void Store(const QList<QPair<QString, QString>>& Values) {
    TRegistry reg;
    // Values of an earlier case would otherwise remain beside the new ones, since writing replaces
    // just those of the same name.
    reg.DeleteKey(FKey);
    ASSERT_TRUE(reg.OpenKey(FKey, true));
    for (const auto& v : Values) reg.WriteString(v.first, v.second);
  }
  QStringList Listed() const {
    QStringList names;
    for (int i = 0; i < Cache->ExcludedModules().Count(); ++i) names << Cache->ExcludedModules().Get(i);
    return names;
  }
  QStringList ValueNames() {
    TRegistry reg;
    TStringList names;
    // A key that does not exist gives an empty list.
    if (reg.OpenKeyReadOnly(FKey)) reg.GetValueNames(&names);
    QStringList result;
    for (int i = 0; i < names.Count(); ++i) result << names.Get(i);
    return result;
  }
  QString FKey;
};

TEST_F(ExcludedModulesTest, TheListIsReadAsFarAsTheStoredCountAndTheStoredValuesGo) {
  struct TCase {
    const char* Name;
    QList<QPair<QString, QString>> Values;
    QStringList Expected;
  };
  // Entries are values named 0, 1, 2 and so on, and Count says how many to look for. In the first
  // row Count 3 covers 0 to 2; 1 is missing and is passed over, which leaves Foo and Bar. A Count
  // that is absent, negative or not a number gives an empty list.
  const TCase cases[] = {
      {"gaps are skipped", {{Q("Count"), Q("3")}, {Q("0"), Q("Foo")}, {Q("2"), Q("/src/Bar.pas")}},
       {Q("Foo"), Q("/src/Bar.pas")}},
      {"count below the values", {{Q("Count"), Q("1")}, {Q("0"), Q("Foo")}, {Q("1"), Q("Bar")}}, {Q("Foo")}},
      {"count not a number", {{Q("Count"), Q("three")}, {Q("0"), Q("Foo")}}, {}},
      {"no count", {{Q("0"), Q("Foo")}}, {}},
      {"negative count", {{Q("Count"), Q("-5")}, {Q("0"), Q("Foo")}}, {}},
      // A huge stored count does not make the loader walk two billion indexes.
      {"huge count", {{Q("Count"), Q("2147483647")}, {Q("0"), Q("Foo")}, {Q("1"), Q("Bar")}}, {Q("Foo"), Q("Bar")}},
  };
  TMessageRecorder<TErrorDialogMessage> messages;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Store(c.Values);
    // Must be gone after loading: the stored list replaces the one in memory and is not added to
    // it. Without it, the rows that expect an empty list would say little.
    Cache->ExcludedModules().Add(Q("stale"));
    Cache->LoadExcludedModules();
    EXPECT_EQ(Listed(), c.Expected);
  }
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(ExcludedModulesTest, ABadlyStoredValueIsReportedAndWhatWasReadBeforeStays) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(FKey, true));
    reg.WriteString(Q("Count"), Q("3"));
    reg.WriteString(Q("0"), Q("Foo"));
    // Loading ends at this value. Foo, read before it, stays, and Bar at index 2 is not reached,
    // although it is stored properly.
    reg.WriteInteger(Q("1"), 12);  // not a string
    reg.WriteString(Q("2"), Q("Bar"));
  }
  TMessageRecorder<TErrorDialogMessage> messages;
  Cache->LoadExcludedModules();
  EXPECT_EQ(Listed(), QStringList{Q("Foo")});
  EXPECT_EQ(messages.Texts(), QStringList{Q("Kyx Quillion: Bad formatted ExcludedModules string value in registry")});
}

TEST_F(ExcludedModulesTest, PathsMatchTheFullPathAndNamesTheModulesName) {
  struct TCase {
    const char* Entry;
    const char* Module;
    bool Excluded;
  };
  // An entry with a folder is compared as a whole path, ignoring case and the kind of slash. One
  // without is compared with the module's name, without folder and extension: Foo matches
  // /any/where/Foo.pas, but neither Foobar.pas nor a file in a folder called Foo.
  const TCase cases[] = {
      {"C:\\src\\Foo.pas", "C:\\src\\Foo.pas", true},
      {"C:\\src\\Foo.pas", "D:\\other\\Foo.pas", false},
      {"C:\\src\\Foo.pas", "c:/SRC/foo.pas", true},
      {"/src/Foo.pas", "/src/Foo.pas", true},
      {"/src/Foo.pas", "Foo", false},
      {"Foo", "/any/where/Foo.pas", true},
      {"foo", "D:\\other\\FOO.pas", true},
      {"Foo", "/any/Foobar.pas", false},
      {"Foo", "/any/Foo/Other.pas", false},
      {"Foo", "Foo", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Entry) + " / " + c.Module);
    Cache->ExcludedModules().Clear();
    // With an empty list nothing is excluded, so a match further down can come from the one entry
    // alone.
    EXPECT_FALSE(Cache->IsExcludedModule(Q(c.Module)));
    Cache->ExcludedModules().Add(Q(c.Entry));
    EXPECT_EQ(Cache->IsExcludedModule(Q(c.Module)), c.Excluded);
  }
}

TEST_F(ExcludedModulesTest, ExcludingWritesTheWholeListOnlyForANewName) {
  // Stored behind the back of the cache, which has not loaded it. That "foo" is nevertheless
  // refused as already listed shows that ExcludeModule reads the key before it decides.
  Store({{Q("Count"), Q("1")}, {Q("0"), Q("Foo")}, {Q("junk"), Q("left by hand")}});
  EXPECT_FALSE(Cache->ExcludeModule(Q("foo")));
  EXPECT_FALSE(Cache->ExcludeModule(QString()));
  EXPECT_TRUE(ValueNames().contains(Q("junk"))) << "the key was not rewritten";

  // Foo keeps index 0, the new path gets 1 and Count becomes 2. The key is written afresh, so the
  // junk value disappears.
  EXPECT_TRUE(Cache->ExcludeModule(Q("/src/Bar.kxt")));
  EXPECT_EQ(ValueNames(), (QStringList{Q("0"), Q("1"), Q("Count")}));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(FKey));
  EXPECT_EQ(reg.ReadString(Q("1")), Q("/src/Bar.kxt"));
  EXPECT_EQ(reg.ReadString(Q("Count")), Q("2"));

  // Another cache reads what this one saved; the path is excluded only in its own folder.
  Cache->ExcludedModules().Clear();
  Cache->LoadExcludedModules();
  EXPECT_EQ(Listed(), (QStringList{Q("Foo"), Q("/src/Bar.kxt")}));
  // Equal to the stored path apart from case and slashes, so it is not a new name.
  EXPECT_FALSE(Cache->ExcludeModule(Q("\\src\\bar.kxt")));
}

TEST_F(ExcludedModulesTest, ExcludingLeavesExistingEntriesButNoNewOnesAreMade) {
  const QString file = Write(Q("Skip.kxt"), "x");
  TModuleInfo* info = Cache->ReferToModuleInfo(file);
  ASSERT_NE(info, nullptr);
  // Exclusion is looked at when an entry would be made, not when an existing one is found.
  EXPECT_TRUE(Cache->ExcludeModule(Q("Skip")));
  EXPECT_EQ(Cache->ReferToModuleInfo(file), info) << "the entry stays";
  // Empties the list, so the next request would have to make a new entry and now meets the
  // exclusion.
  Cache->NewModel();
  EXPECT_EQ(Cache->ReferToModuleInfo(file), nullptr);
}

// --- the known modules -----------------------------------------------------------------------

TEST_F(FileModuleCacheTest, TrivialModuleNamesAreUnitAndANumber) {
  struct TCase {
    const char* Name;
    bool Trivial;
  };
  // Trivial means "unit" in upper or lower case followed by a number, and nothing before or after.
  // A folder or an extension already makes the answer false, so the bare module name has to be
  // passed.
  const TCase cases[] = {{"Unit7", true},  {"UNIT12", true},       {"unit1", true},
                         {"Unit7.pas", false}, {"Units", false},  {"C:\\x\\Unit7.pas", false},
                         {"Unit", false},  {"MyUnit1", false}};
  for (const TCase& c : cases) EXPECT_EQ(TFileModuleCache::IsTrivialModuleName(Q(c.Name)), c.Trivial) << c.Name;
}

TEST_F(FileModuleCacheTest, AtShutdownSynchronisedModulesWithRealNamesBecomeKnownModulesOnce) {
  StartCache(false);
  const QString foo = Write(Q("Foo.kxt"), "class TFoo");
  const QString unit7 = Write(Q("Unit7.kxt"), "class TSeven");
  const QString pending = Write(Q("Pending.kxt"), "class TPending");
  ASSERT_TRUE(Cache->ReferToModuleInfo(foo)->ForceSynchronization());
  ASSERT_TRUE(Cache->ReferToModuleInfo(unit7)->ForceSynchronization());
  ASSERT_NE(Cache->ReferToModuleInfo(pending), nullptr);  // never parsed

  // This first stop does not use up the commit: with the option set, the second Terminate below
  // still carries it out.
  Cache->Terminate();  // not persistent: nothing is committed
  EXPECT_EQ(KnownModulesCache->ModuleCount(lanPascal), 0);

  Cache->SetPersistentModuleInfo(true);
  Cache->Terminate();
  // Of three files one is left: Unit7 has a trivial name, and Pending was not synchronised.
  ASSERT_EQ(KnownModulesCache->ModuleCount(lanPascal), 1);
  EXPECT_EQ(KnownModulesCache->Modules(lanPascal, 0)->Name(), foo);
  QString module;
  EXPECT_TRUE(KnownModulesCache->LocateModuleContainingClass(lanPascal, Q("TFoo"), ClassKinds, module));
  EXPECT_TRUE(QFile::exists(KnownModulesCache->CacheFileName()));

  // Emptied so that a second commit would show up as a count other than zero. Neither another
  // Terminate nor the destructor may repeat it.
  KnownModulesCache->Clear();
  Cache->Terminate();  // the stop sequence may come twice
  CacheHolder.reset();
  EXPECT_EQ(KnownModulesCache->ModuleCount(lanPascal), 0);
  QFile::remove(KnownModulesCache->CacheFileName());
}

// A tree of one class, as a known module holds it.
std::unique_ptr<TModuleItem> TreeWithClass(const QString& FileName, const QString& ClassName) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  module->SetFileName(FileName);
  module->SetLanguage(TSourceLanguage::Instance(lanPascal));
  // The new class belongs to the module, so handing back the module hands over the whole tree.
  TCodeItem::NewChild<TClassItem>(module.get())->SetName(ClassName);
  return module;
}

TEST_F(FileModuleCacheTest, TypeQueriesGoOnToTheKnownModulesWhenNoCachedModuleAnswers) {
  StartCache(false);
  // The tree is a temporary that ends with this statement; the queries below rely on AddModule
  // having taken what it needs by then.
  KnownModulesCache->AddModule(Q("C:\\lib\\KnownUnit.pas"), *TreeWithClass(Q("C:\\lib\\KnownUnit.pas"), Q("TKnown")));
  KnownModulesCache->AddModule(Q("C:\\lib\\Both.pas"), *TreeWithClass(Q("C:\\lib\\Both.pas"), Q("TBoth")));
  const QString cached = Write(Q("Cached.kxt"), "class TBoth\nclass TMine");
  // Parses the file at once, so that its classes can answer the queries.
  ASSERT_NE(Cache->ReferToModule(cached), nullptr);

  struct TCase {
    const char* Type;
    bool JustFileName;
    QString Module;
  };
  const TCase cases[] = {
      {"TKnown", true, Q("KnownUnit")},
      {"TKnown", false, Q("C:\\lib\\KnownUnit.pas")},
      {"TBoth", false, cached},  // the cached module answers first
      {"TMine", true, Q("Cached")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    // A starting value that no module has: success must replace it, and the failed query below
    // must leave it as it is.
    QString module = Q("unchanged");
    EXPECT_TRUE(Cache->LocateModuleContainingClass(lanPascal, Q(c.Type), ClassKinds, module, c.JustFileName));
    EXPECT_EQ(module, c.Module);
  }
  QString module = Q("unchanged");
  EXPECT_FALSE(Cache->LocateModuleContainingClass(lanPascal, Q("TNowhere"), ClassKinds, module, false));
  EXPECT_EQ(module, Q("unchanged"));

  std::unique_ptr<TStringList> classes = TModuleCache::CreateSortedStringList();
  Cache->LoadClassesInList(*classes, ClassKinds, lanPascal);
  QStringList names;
  for (int i = 0; i < classes->Count(); ++i) names << classes->Get(i);
  // TBoth is in a cached and in a known module but appears once in the merged, sorted list.
  EXPECT_EQ(names, (QStringList{Q("TBoth"), Q("TKnown"), Q("TMine")}));

  // Unlike the single lookup, this query does not stop at the first answer: it gives both modules
  // with TBoth, the cached one ahead of the known one.
  TTypeLocationList locations;
  Cache->GetModulesContainingType(lanPascal, Q("TBoth"), ClassKinds, caTypeName, false, locations);
  QStringList where;
  for (int i = 0; i < locations.Count(); ++i) where << locations.Types(i)->Module();
  EXPECT_EQ(where, (QStringList{cached, Q("C:\\lib\\Both.pas")}));
}

// --- start-up --------------------------------------------------------------------------------

TEST_F(FileModuleCacheTest, TheUnitsStartUpMakesTheFileModuleCacheTheSingletonsClass) {
  // Switched off before the singleton is created, so that it comes up without a worker.
  DebugOptions().SetCreateThread(false);
  DebugOptions().SetAppEvents(false);
  InitializeFileModuleCaches();
  TFileModuleCache* cache = FileModuleCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(ModuleCache(), cache);
  EXPECT_EQ(cache->Count(), 0);
  // Frees the singleton, so the pointer held in cache is not to be used after this.
  FinalizeModuleCaches();
  EXPECT_EQ(ModuleCacheIfExists(), nullptr);
  TModuleCache::DefineModuleCacheClass(nullptr);  // as before the start-up, for the other tests
}

// --- the worker running for real ---------------------------------------------------------------

class FileModuleCacheWorkerTest : public FileModuleCacheTest {
protected:
  void SetUp() override {
    FileModuleCacheTest::SetUp();
    StartCache(true);
  }
  // Runs events while it waits, because finished trees are swapped in when the application is
  // idle; a plain sleep would keep that from happening.
  bool WaitForState(TModuleInfo* Info, TModuleInfoState State) {
    return RunEventsUntil([&] { return Info->State() == State; });
  }
};

TEST_F(FileModuleCacheWorkerTest, AFileChangedOnDiskIsReparsedAndItsNewTreeSwappedIn) {
  const QString file = Write(Q("Live.kxt"), "alpha");
  TModuleInfo* info = Cache->ReferToModuleInfo(file);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(Cache->Thread(), nullptr);
  ASSERT_TRUE(WaitForState(info, msSynchronized));
  EXPECT_EQ(ItemNames(info->Module()), QStringList{Q("alpha")});
  // Holding the old tree keeps its address in use, so the new tree cannot land on it and the
  // comparison of pointers below is reliable.
  std::shared_ptr<TModuleItem> before = info->ModulePtr();

  // Saved by another program; the background file check finds it.
  Write(Q("Live.kxt"), "alpha\nclass TNew");
  // A tick looks at one entry, and this cache has just the one.
  Cache->FileCheckTimerTick();
  // The state alone would not do, since the entry was already msSynchronized before the change;
  // the different tree proves that the new text was parsed.
  ASSERT_TRUE(RunEventsUntil([&] { return info->State() == msSynchronized && info->Module() != before.get(); }));
  EXPECT_EQ(ItemNames(info->Module()), (QStringList{Q("alpha"), Q("TNew")}));
  EXPECT_EQ(ItemNames(before.get()), QStringList{Q("alpha")}) << "the old tree lives for its holder";

  // Deleted: an empty tree.
  std::shared_ptr<TModuleItem> second = info->ModulePtr();
  ASSERT_TRUE(QFile::remove(file));
  Cache->ApplicationActivate(nullptr);
  ASSERT_TRUE(RunEventsUntil([&] { return info->State() == msSynchronized && info->Module() != second.get(); }));
  EXPECT_EQ(info->Module()->ChildCount(), 0);
  EXPECT_TRUE(Reported.isEmpty());
}

TEST_F(FileModuleCacheWorkerTest, ANewModelsFilesAreParsedInTheBackground) {
  const QString a = Write(Q("A.kxt"), "one");
  const QString b = Write(Q("B.kxt"), "two\nthree");
  Cache->DefaultFiles = QStringList{a, b};
  // The cache was created in SetUp while DefaultFiles was still empty, so the names are taken up
  // by this call.
  Cache->NewModel();
  ASSERT_EQ(Cache->Count(), 2);
  TModuleInfo* infoA = Cache->Modules(0);
  TModuleInfo* infoB = Cache->Modules(1);
  ASSERT_TRUE(RunEventsUntil([&] { return infoA->IsSynchronized() && infoB->IsSynchronized(); }));
  EXPECT_EQ(ItemNames(infoA->Module()), QStringList{Q("one")});
  EXPECT_EQ(ItemNames(infoB->Module()), (QStringList{Q("two"), Q("three")}));
}

TEST_F(FileModuleCacheWorkerTest, FreeingTheCacheWhileAFileIsParsedStopsTheWorkerFirst) {
  // The explorer halts at the line "@block" until the parse gate opens, which keeps the module in
  // the middle of its parse for as long as the test wants.
  const QString file = Write(Q("Slow.kxt"), "x\n@block\ny");
  ASSERT_NE(Cache->ReferToModuleInfo(file), nullptr);
  // Without this wait the cache could be freed before the worker had begun to parse, and the case
  // would not be tested.
  ASSERT_TRUE(RunEventsUntil([] { return ParseGate().WaitingCount() >= 1; }));
  // Switches the commit to the known modules on, so that the count of zero at the end is due to
  // the unfinished parse and not to the option.
  Cache->SetPersistentModuleInfo(true);
  CacheHolder.reset();  // ASan watches the worker's last steps
  Cache = nullptr;
  // The worker left the gate because it was told to stop; the test has not released the gate.
  EXPECT_TRUE(ParseGate().StoppedAtGate.load());
  EXPECT_EQ(KnownModulesCache->ModuleCount(lanPascal), 0) << "an unparsed module is not committed";
}

}  // namespace
}  // namespace kyx::test
