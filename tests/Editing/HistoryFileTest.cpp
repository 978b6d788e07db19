// The history file, the history options and the navigation log.
#include "HistoryTestSupport.h"
#include "Platform/Windows/Registry.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/PropInfo.h"
#include "XML/XMLFilers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kyx::test {
namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up in the tests
// below as an empty list of lines and not as an error of its own.
QString ReadText(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Replaces the whole file. ASSERT_TRUE needs a function returning void and leaves only this
// helper, so after a failed open the calling test is marked failed but still runs on.
void WriteText(const QString& FileName, const QString& Text) {
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(Text.toUtf8());
}

// Removes the history file before and after each test, so no test reads entries that another one
// saved.
class HistoryFileTest : public HistoryTest {
protected:
  void SetUp() override {
    HistoryTest::SetUp();
    QFile::remove(TKyxHistoryManager::HistoryFileName());
  }
  void TearDown() override {
    QFile::remove(TKyxHistoryManager::HistoryFileName());
    HistoryTest::TearDown();
  }
  // Fetches the manager anew on each call, so it stays usable after ResetKyxHistories, where a
  // reference kept from before would not be reliable.
  TKyxHistoryManager& History() { return KyxHistoryManager(); }
};

TEST_F(HistoryFileTest, TheFileLivesInTheLocalDataFolderOfTheTestRun) {
  const QString fileName = TKyxHistoryManager::HistoryFileName();
  EXPECT_EQ(fileName, KvProductLocalAppDataPath() + QStringLiteral("Kyx-History.xml"));
  // Guards the tests that delete and overwrite this file: they must work below the home folder set
  // for the run.
  EXPECT_TRUE(fileName.startsWith(QDir::homePath())) << "the test run's own home, never the user's";
}

// Compares the saved file byte for byte, loads it into fresh histories, then saves it again. The
// two entries differ on purpose: a global routine without a container and a method with one, so
// that both the written and the omitted attributes are covered.
TEST_F(HistoryFileTest, TwoEntriesAreWrittenExactlyAndReadBack) {
  TModuleItem* module = Parse(FixtureLines().join(u'\n'));
  auto first = std::make_unique<TKyxHistoryItem>(QStringLiteral("/src/bookmarks.pas"),
                                                 FindItem(module, ckProcedure, "GlobalRun"));
  first->SetColumn(4);
  first->SetTopLine(30);
  // The ampersand checks escaping: the file must hold "a&amp;b.pas", and loading must give back
  // "a&b.pas".
  auto second = std::make_unique<TKyxHistoryItem>(QStringLiteral("/src/a&b.pas"),
                                                  FindMember(module, "TShape", ckMethod, "DoIt", "string"));
  second->SetLineOffset(1);
  // Checked before the moves below, which hand both entries to the manager and leave first and
  // second null.
  ASSERT_TRUE(first->IsProcDeclaration());
  History().AddHistoryItem(std::move(first));
  History().AddHistoryItem(std::move(second));
  History().SaveHistory();

  // Attributes without a value to tell are left out: the first entry has no container, the second
  // no isprocdecl because it is false. Numbers are written even when unset, as column 0 and
  // topline -1 of the second entry show. Lines end in CR LF and items are indented by one tab.
  const QString expected = QStringLiteral(
      "<?xml version=\"1.0\"?>\r\n"
      "<!DOCTYPE kyx.history>\r\n"
      "<history>\r\n"
      "\t<item filename=\"/src/bookmarks.pas\" language=\"Object Pascal\" name=\"GlobalRun\" "
      "signature=\"+I\" params=\"(...)\" line=\"34\" column=\"4\" topline=\"30\" lineoffset=\"0\" "
      "type=\"ckProcedure\" isprocdecl=\"True\"/>\r\n"
      "\t<item filename=\"/src/a&amp;b.pas\" language=\"Object Pascal\" name=\"DoIt\" container=\"TShape\" "
      "signature=\"+S\" params=\"(Value)\" line=\"23\" column=\"0\" topline=\"-1\" lineoffset=\"1\" "
      "type=\"ckMethod\"/>\r\n"
      "</history>\r\n");
  QFile file(TKyxHistoryManager::HistoryFileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Closed here because SaveHistory writes the same file again further down.
  file.close();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte order mark";
  // The byte order mark takes three bytes, so the text to compare starts at offset 3.
  EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), expected);

  // Drops the entries in memory, so that what is checked below can only come from the file.
  ResetKyxHistories();
  KyxHistoryManager().LoadHistory();
  TKyxHistoryManager& loaded = KyxHistoryManager();
  ASSERT_EQ(loaded.Count(), 2);
  const TKyxHistoryItem* a = loaded.Items(0);
  EXPECT_EQ(a->FileName(), QStringLiteral("/src/bookmarks.pas"));
  EXPECT_EQ(a->Name(), QStringLiteral("GlobalRun"));
  EXPECT_TRUE(a->Container().isEmpty());
  EXPECT_EQ(a->CallParams(), QStringLiteral("(...)"));
  EXPECT_EQ(a->LineNumber(), 34);
  EXPECT_EQ(a->Column(), 4);
  EXPECT_EQ(a->TopLine(), 30);
  EXPECT_EQ(a->Kind(), ckProcedure);
  EXPECT_TRUE(a->IsProcDeclaration());
  EXPECT_EQ(a->Language(), lanPascal);
  const TKyxHistoryItem* b = loaded.Items(1);
  EXPECT_EQ(b->FileName(), QStringLiteral("/src/a&b.pas"));
  // The caption is put together from the parts loaded separately: container "TShape", name "DoIt"
  // and params "(Value)".
  EXPECT_EQ(b->Caption(), QStringLiteral("TShape::DoIt(Value)"));
  EXPECT_EQ(b->LineOffset(), 1);
  EXPECT_EQ(b->TopLine(), -1);
  EXPECT_FALSE(b->IsProcDeclaration());
  EXPECT_FALSE(b->ParamSignature().isEmpty());

  // Saved again, the file is the same.
  loaded.SaveHistory();
  // A second save from the loaded entries must give identical bytes, which also covers attributes
  // that have no check of their own above, such as the exact signature.
  QFile again(TKyxHistoryManager::HistoryFileName());
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), bytes);
}

// Feeds hand-written documents to LoadHistory and checks which entries arrive and which errors
// reach the handler. Loading itself does not throw: problems end up in HandledErrors.
TEST_F(HistoryFileTest, ReadingWhatTheFileHolds) {
  struct TFileCase {
    const char* Name;
    QString Text;
    QStringList Names;   // the entries read
    // Three forms are told apart below: empty means no error at all, "*" means exactly one error
    // with any text, and anything else must match the single message exactly.
    QString Error;       // what the exception handler hears ("%1": the file name)
  };
  const QString head = QStringLiteral("<?xml version=\"1.0\"?>\r\n");
  // A document of the wrong type or root yields no entries. A bad number ends the reading where it
  // occurs: of A, B and C with line "x" in B, only A remains. Unknown elements are skipped without
  // an error, an unknown kind or language does not reject an entry, and duplicates are both kept.
  const TFileCase cases[] = {
      {"document name in another case",
       head + "<!DOCTYPE kyx.History>\r\n<history>\r\n<item filename=\"a.pas\" name=\"A\" line=\"1\" column=\"0\" "
              "topline=\"-1\" lineoffset=\"0\" type=\"ckMethod\"/>\r\n</history>\r\n",
       {"A"}, QString()},
      {"a foreign document", head + "<!DOCTYPE kyx.favorties>\r\n<history/>\r\n", {},
       "%1 is not a valid history document"},
      {"another root", head + "<!DOCTYPE kyx.history>\r\n<favorites/>\r\n", {}, "%1 is not a valid history document"},
      {"no root", head + "<!DOCTYPE kyx.history>\r\n", {}, "%1 is not a valid history document"},
      {"a non-numeric line in the second entry",
       head + "<!DOCTYPE kyx.history>\r\n<history>\r\n"
              "<item filename=\"a.pas\" name=\"A\" line=\"1\" column=\"0\" topline=\"-1\" lineoffset=\"0\"/>\r\n"
              "<item filename=\"a.pas\" name=\"B\" line=\"x\" column=\"0\" topline=\"-1\" lineoffset=\"0\"/>\r\n"
              "<item filename=\"a.pas\" name=\"C\" line=\"3\" column=\"0\" topline=\"-1\" lineoffset=\"0\"/>\r\n"
              "</history>\r\n",
       {"A"}, "'x' is not a valid integer value"},
      {"other elements, unknown kind, other language, duplicates",
       head + "<!DOCTYPE kyx.history>\r\n<history>\r\n<note/>\r\n"
              "<item filename=\"a.pas\" language=\"C#\" name=\"A\" line=\"1\" column=\"0\" topline=\"-1\" "
              "lineoffset=\"0\" type=\"ckNoSuchKind\"/>\r\n"
              "<item filename=\"a.pas\" language=\"C#\" name=\"A\" line=\"1\" column=\"0\" topline=\"-1\" "
              "lineoffset=\"0\" type=\"ckNoSuchKind\"/>\r\n</history>\r\n",
       {"A", "A"}, QString()},
      {"broken XML", head + "<!DOCTYPE kyx.history>\r\n<history>\r\n<item name=\"A\"\r\n", {}, "*"},
  };
  const QString fileName = TKyxHistoryManager::HistoryFileName();
  for (const TFileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetKyxHistories();
    HandledErrors.clear();
    // Without this entry an empty result could also mean that the load did nothing; with it, zero
    // names proves that the old list was dropped even for a rejected document.
    KyxHistoryManager().AddHistoryItem(std::make_unique<TKyxHistoryItem>());  // emptied by the load
    WriteText(fileName, c.Text);
    KyxHistoryManager().LoadHistory();
    QStringList names;
    for (int i = 0; i < KyxHistoryManager().Count(); ++i) names << KyxHistoryManager().Items(i)->Name();
    EXPECT_EQ(names, c.Names);
    if (c.Error.isEmpty()) {
      EXPECT_TRUE(HandledErrors.isEmpty()) << HandledErrors.join(u'|').toStdString();
    } else if (c.Error == u"*") {
      EXPECT_EQ(HandledErrors.size(), 1);
    } else {
      // The path is filled in only where the text has a "%1", because QString::arg on a text
      // without a place marker prints a warning.
      EXPECT_EQ(HandledErrors, QStringList{c.Error.contains(QStringLiteral("%1")) ? c.Error.arg(fileName) : c.Error});
    }
  }
  // The unknown kind and the other language of the last good case.
  ResetKyxHistories();
  // Index 5 is the sixth case, the one with unknown kind and language. A case inserted before it
  // shifts the index, so this number has to follow.
  WriteText(fileName, cases[5].Text);
  KyxHistoryManager().LoadHistory();
  ASSERT_EQ(KyxHistoryManager().Count(), 2);
  EXPECT_EQ(KyxHistoryManager().Items(0)->Kind(), ckNone);
  EXPECT_EQ(KyxHistoryManager().Items(0)->Language(), lanUndefined);
}

// A missing file is treated differently from a bad one: the bad documents above empty the list,
// while here the entry already present survives.
TEST_F(HistoryFileTest, WithoutAFileLoadingChangesNothingAndSavingNothingDeletesTheFile) {
  History().AddHistoryItem(std::make_unique<TKyxHistoryItem>());
  History().LoadHistory();
  EXPECT_EQ(History().Count(), 1) << "no file: the history stays";

  // The content does not matter, since the test only looks at whether the file still exists after
  // an empty history is saved.
  WriteText(TKyxHistoryManager::HistoryFileName(), QStringLiteral("old"));
  History().Clear();
  History().SaveHistory();
  EXPECT_FALSE(QFile::exists(TKyxHistoryManager::HistoryFileName()));
  History().SaveHistory();  // nothing to delete
  EXPECT_TRUE(HandledErrors.isEmpty());
}

// --- options ---

TEST_F(HistoryFileTest, OptionsDefaultsAndClamps) {
  const TKyxHistoryOptions& defaults = KyxHistoryOptions();
  EXPECT_TRUE(defaults.AddSampledMethods());
  EXPECT_TRUE(defaults.AutoValidate());
  EXPECT_EQ(defaults.DropDownCount(), 16);
  EXPECT_EQ(defaults.ExpirationDays(), 30);
  EXPECT_TRUE(defaults.Filter().IsEmpty());
  EXPECT_EQ(defaults.HistoryLimit(), 200);
  EXPECT_FALSE(defaults.LogNavigation());
  EXPECT_EQ(defaults.SamplingThreshold(), 5);

  struct TClampCase {
    const char* Option;
    // Pointers to the setter and getter let one table drive the four integer options, which share
    // the same signatures.
    void (TKyxHistoryOptions::*Set)(int);
    int (TKyxHistoryOptions::*Get)() const;
    int Value;
    int Expected;
  };
  using T = TKyxHistoryOptions;
  // The limits shown are 1 to 40 for DropDownCount, 0 to 180 for ExpirationDays and
  // SamplingThreshold, and 10 to 1000 for HistoryLimit. Values outside are moved to the nearer
  // limit, so 41 becomes 40 and 9 becomes 10; values inside stay as they are.
  const TClampCase cases[] = {
      {"DropDownCount", &T::SetDropDownCount, &T::DropDownCount, 0, 1},
      {"DropDownCount", &T::SetDropDownCount, &T::DropDownCount, 1, 1},
      {"DropDownCount", &T::SetDropDownCount, &T::DropDownCount, 2, 2},
      {"DropDownCount", &T::SetDropDownCount, &T::DropDownCount, 39, 39},
      {"DropDownCount", &T::SetDropDownCount, &T::DropDownCount, 41, 40},
      {"ExpirationDays", &T::SetExpirationDays, &T::ExpirationDays, -3, 0},
      {"ExpirationDays", &T::SetExpirationDays, &T::ExpirationDays, 179, 179},
      {"ExpirationDays", &T::SetExpirationDays, &T::ExpirationDays, 500, 180},
      {"HistoryLimit", &T::SetHistoryLimit, &T::HistoryLimit, 9, 10},
      {"HistoryLimit", &T::SetHistoryLimit, &T::HistoryLimit, 11, 11},
      {"HistoryLimit", &T::SetHistoryLimit, &T::HistoryLimit, 999, 999},
      {"HistoryLimit", &T::SetHistoryLimit, &T::HistoryLimit, 1000, 1000},
      {"HistoryLimit", &T::SetHistoryLimit, &T::HistoryLimit, 5000, 1000},
      {"SamplingThreshold", &T::SetSamplingThreshold, &T::SamplingThreshold, -1, 0},
      {"SamplingThreshold", &T::SetSamplingThreshold, &T::SamplingThreshold, 60, 60},
      {"SamplingThreshold", &T::SetSamplingThreshold, &T::SamplingThreshold, 181, 180},
  };
  for (const TClampCase& c : cases) {
    // Fresh options for each row, so a value left by the previous row cannot make this one pass.
    TKyxHistoryOptions options;
    (options.*c.Set)(c.Value);
    EXPECT_EQ((options.*c.Get)(), c.Expected) << c.Option << " " << c.Value;
  }
}

// Naming either ckMethod or ckMethodImpl puts both in the filter, and other kinds pass through
// unchanged. Each call replaces the former filter: after methods and classes, setting ckProperty
// leaves ckProperty alone.
TEST_F(HistoryFileTest, AMethodFilterHoldsDeclarationsAndImplementations) {
  TKyxHistoryOptions options;
  options.SetFilter(TCodeItems{ckMethodImpl});
  EXPECT_EQ(options.Filter(), (TCodeItems{ckMethod, ckMethodImpl}));
  options.SetFilter(TCodeItems{ckMethod, ckClass});
  EXPECT_EQ(options.Filter(), (TCodeItems{ckMethod, ckMethodImpl, ckClass}));
  options.SetFilter(TCodeItems{ckProperty});
  EXPECT_EQ(options.Filter(), TCodeItems{ckProperty});
}

TEST_F(HistoryFileTest, OptionsRoundTripThroughThePublishedPropertyStore) {
  // Each value set here differs from its default, so an option that is not stored or not loaded
  // shows up as a mismatch later.
  TKyxHistoryOptions saved;
  saved.SetAddSampledMethods(false);
  saved.SetAutoValidate(false);
  saved.SetDropDownCount(22);
  saved.SetExpirationDays(7);
  saved.SetFilter(TCodeItems{ckClass, ckMethodImpl});
  saved.SetHistoryLimit(50);
  saved.SetLogNavigation(true);
  saved.SetSamplingThreshold(12);
  TRegistry registry;
  const QString key = QStringLiteral("\\Software\\KyxTests\\NavigationHistory");
  ASSERT_TRUE(registry.OpenKey(key, true));
  SaveInstanceToRegistry(&saved, registry);
  // Set as ckClass and ckMethodImpl, the filter is stored with ckMethod added, because the setter
  // has completed the pair before saving. Integers are stored as strings too.
  EXPECT_EQ(registry.ReadString(QStringLiteral("Filter")), QStringLiteral("[ckClass,ckMethod,ckMethodImpl]"));
  EXPECT_EQ(registry.ReadString(QStringLiteral("DropDownCount")), QStringLiteral("22"));
  // Replaces the stored 50 by a value below the minimum; the loaded option must then be 10, so
  // stored values pass the same limits as those set in code.
  registry.WriteString(QStringLiteral("HistoryLimit"), QStringLiteral("3"));  // clamped when read

  TKyxHistoryOptions loaded;
  LoadInstanceFromRegistry(&loaded, registry);
  EXPECT_FALSE(loaded.AddSampledMethods());
  EXPECT_FALSE(loaded.AutoValidate());
  EXPECT_EQ(loaded.DropDownCount(), 22);
  EXPECT_EQ(loaded.ExpirationDays(), 7);
  EXPECT_EQ(loaded.Filter(), (TCodeItems{ckClass, ckMethod, ckMethodImpl}));
  EXPECT_EQ(loaded.HistoryLimit(), 10);
  EXPECT_TRUE(loaded.LogNavigation());
  EXPECT_EQ(loaded.SamplingThreshold(), 12);
  // The key is closed before its parent is deleted, which removes what this test has written.
  registry.CloseKey();
  registry.DeleteKey(QStringLiteral("\\Software\\KyxTests"));
}

// --- the navigation log ---

class NavigationLogTest : public HistoryTest {
protected:
  void SetUp() override {
    HistoryTest::SetUp();
    // Logging is off by default, and a logger takes no lines while it is off.
    KyxHistoryOptions().SetLogNavigation(true);
  }
  // The log's lines with their time prefixes checked and taken off.
  static QStringList LogLines(const QString& FileName) {
    QStringList result;
    static const QRegularExpression prefix(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    // The text ends with a line break, so splitting leaves an empty last part; skipping empty
    // parts keeps it out of the line counts.
    for (const QString& line : ReadText(FileName).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      QString text = line;
      // Only a line with a real time prefix gets the "<time>" mark: "12:34:56 A" loses nine
      // characters, eight of time and one blank, and becomes "<time> A". Others stay bare, which
      // is how "repeated 2 x" is shown to carry no time.
      if (prefix.match(text).hasMatch())
        text = QStringLiteral("<time> ") + text.mid(9);
      result << text;
    }
    return result;
  }
};

TEST_F(NavigationLogTest, TheLogFileIsNamedAfterTheRunningModule) {
  TNavigationLogger logger;
  EXPECT_EQ(logger.LogFileName(),
            KvProductLocalAppDataPath() + ExtractFileName(GetModuleFileNameStr()) + QStringLiteral(".log"));
  // Ties the test to the name of its own executable, so renaming the test program means changing
  // this text.
  EXPECT_TRUE(logger.LogFileName().endsWith(QStringLiteral("kyx_tests_editing.log")));
}

TEST_F(NavigationLogTest, RepeatsAreFoldedAndTheStopLineFlushes) {
  const QString fileName = KvProductLocalAppDataPath() + QStringLiteral("fold-test.log");
  QFile::remove(fileName);
  {
    TNavigationLogger logger;
    logger.SetLogFileName(fileName);
    // Three equal lines become one "A" and a count of the two repeats, written once "B" shows that
    // the run is over.
    for (const char* line : {"A", "A", "A", "B"}) logger.LogLine(QString::fromLatin1(line));
    logger.LogLineFmt(QStringLiteral("%s :: %s"), {QStringLiteral("unit.pas"), QStringLiteral("TShape.Draw")});
    // The inner scope ends right after this check; destroying the logger adds the stop line and
    // writes the buffer, so the file can be read only behind it.
    EXPECT_FALSE(QFile::exists(fileName)) << "buffered until 60 lines or the end";
  }
  EXPECT_EQ(LogLines(fileName), (QStringList{"<time> ##########Kyx::NavigationLogger started", "<time> A",
                                             "repeated 2 x", "<time> B", "<time> unit.pas :: TShape.Draw",
                                             "<time> ##########Kyx::NavigationLogger stopped"}));
  QFile::remove(fileName);
}

TEST_F(NavigationLogTest, TheBufferIsWrittenAtSixtyLines) {
  const QString fileName = KvProductLocalAppDataPath() + QStringLiteral("flush-test.log");
  QFile::remove(fileName);
  TNavigationLogger logger;
  logger.SetLogFileName(fileName);
  // Runs from 1 to 58. Together with the start line the logger adds itself, that makes 59 buffered
  // lines, one short of the limit.
  for (int i = 1; i < 59; ++i) logger.LogLine(QStringLiteral("line %1").arg(i));
  EXPECT_EQ(logger.BufferedLineCount(), 59);
  EXPECT_FALSE(QFile::exists(fileName));
  logger.LogLine(QStringLiteral("line 59"));
  EXPECT_EQ(logger.BufferedLineCount(), 0);
  const QStringList lines = LogLines(fileName);
  ASSERT_EQ(lines.size(), 60);
  EXPECT_EQ(lines.last(), QStringLiteral("<time> line 59"));
  // Opens a new buffer, so the file stays at 60 lines while this one waits.
  logger.LogLine(QStringLiteral("line 60"));
  EXPECT_EQ(LogLines(fileName).size(), 60);
  KyxHistoryOptions().SetLogNavigation(false);
  logger.LogLine(QStringLiteral("not logged"));
  EXPECT_EQ(logger.BufferedLineCount(), 1);
  logger.FlushBuffer();
  EXPECT_EQ(logger.BufferedLineCount(), 0);
  EXPECT_EQ(LogLines(fileName).size(), 60) << "switched off, the buffer is dropped";
  QFile::remove(fileName);
}

// The logger's stop line asks the options whether logging is on, so shutdown has to free the
// logger while the options still exist. The stop line in the file is the proof of that order.
TEST_F(NavigationLogTest, ShutdownFreesTheLoggerBeforeTheOptionsItsLastLineReads) {
  const QString fileName = KvProductLocalAppDataPath() + QStringLiteral("shutdown-test.log");
  QFile::remove(fileName);
  NavigationLogger().SetLogFileName(fileName);
  NavigationLogger().LogLine(QStringLiteral("last"));
  FinalizeKyxHistories();
  // No start line is expected from this shared logger, unlike from one created inside a test with
  // logging already on.
  EXPECT_EQ(LogLines(fileName), (QStringList{"<time> last", "<time> ##########Kyx::NavigationLogger stopped"}));
  // After shutdown the accessors raise an exception instead of quietly creating new objects; only
  // InitializeKyxHistories brings them back.
  EXPECT_THROW(KyxHistoryOptions(), Exception) << "all gone";
  EXPECT_THROW(KyxHistoryManager(), Exception);
  InitializeKyxHistories();
  EXPECT_EQ(KyxHistoryManager().Count(), 0);
  EXPECT_EQ(KyxFavoritesStore().Count(), 0);
  // SetUp switched logging on in the options that were freed, so the new ones must be back at the
  // default, off.
  EXPECT_FALSE(KyxHistoryOptions().LogNavigation()) << "fresh defaults";
  QFile::remove(fileName);
}

TEST_F(NavigationLogTest, SwitchedOffNothingIsLogged) {
  // Switched off before the logger is created, because the constructor's start line would
  // otherwise already be in the buffer and the count would not be 0.
  KyxHistoryOptions().SetLogNavigation(false);
  TNavigationLogger logger;
  logger.LogLine(QStringLiteral("A"));
  EXPECT_EQ(logger.BufferedLineCount(), 0);
}

}  // namespace
}  // namespace kyx::test
