/*
 * Tests the history lists, newest entry first and limited in length, and the manager that keeps
 * them by name in memory, in the registry and in ini files. Names starting with "#" mark project
 * histories: the registry round trip carries them along with the others, while the ini file takes
 * only them. Registry tests plant or inspect values directly, below the manager, to check the
 * stored layout and how damaged data is handled. The last test covers the shared manager and its
 * release.
 */
#include "World/Kyx.HistoryManager.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

QStringList HistoryManagerLines(const TStrings& S) { return S.ToStringList(); }

// Counts from zero, so 99 entries end with "e98"; the limit tests rely on that.
QStringList Numbered(int Count, const QString& Prefix = QStringLiteral("e")) {
  QStringList l;
  for (int i = 0; i < Count; ++i) l.append(Prefix + QString::number(i));
  return l;
}

TEST(HistoryListTest, AddToHistory) {
  // The limit of 10 used below is larger than any of these lists, so the rows show placement
  // alone. In the second row "bar" matches "Bar", and the stored spelling wins.
  struct TCase {
    QStringList Before;
    QString Entry;
    QStringList After;
  } cases[] = {
      {{"Bar", "Foo", "Baz"}, "Foo", {"Foo", "Bar", "Baz"}},  // moved to the top
      {{"Bar", "Foo"}, "bar", {"Bar", "Foo"}},                // already first, without regard to case
      {{"Bar"}, "New", {"New", "Bar"}},                       // inserted at the top
      {{"Bar"}, "", {"Bar"}},                                 // an empty entry does nothing
  };
  for (const TCase& c : cases) {
    TStringList h;
    h.SetStringList(c.Before);
    AddToHistory(c.Entry, h, 10);
    EXPECT_EQ(HistoryManagerLines(h), c.After) << c.Entry.toStdString();
  }
}

TEST(HistoryListTest, Limits) {
  // Requested limit and entries kept: 0 selects the default size and -1 the global maximum. 200
  // cuts nothing, as 99 old entries plus the new one make 100.
  const std::pair<int, int> cases[] = {{0, defHistorySize}, {-1, GlobalMaxHistory}, {5, 5}, {200, 100}};
  for (const auto& [maxEntries, kept] : cases) {
    TStringList h;
    h.SetStringList(Numbered(99));
    AddToHistory(QStringLiteral("new"), h, maxEntries);
    EXPECT_EQ(h.Count(), kept) << maxEntries;
    EXPECT_EQ(h[0], "new");
    // The new entry moves the old ones down by one, so the last index kept - 1 holds number kept -
    // 2. With a limit of 5, h[4] is "e3".
    EXPECT_EQ(h[kept - 1], kept == 100 ? QStringLiteral("e98") : u'e' + QString::number(kept - 2));
  }
  TStringList h;
  // -1 is the lowest limit with a meaning; -2 raises an assertion.
  EXPECT_THROW(LimitHistoryEntries(h, -2), EAssertionFailed);
}

TEST(HistoryListTest, AddNameValueToHistory) {
  TStringList h;
  h.SetStringList({"y=Byte", "x=string", "z=Char"});
  // The match is on the name before "=", so "x=string" is replaced and moved to the top, not kept
  // beside the new value.
  AddNameValueToHistory(QStringLiteral("x"), QStringLiteral("Integer"), h, 0);
  EXPECT_EQ(HistoryManagerLines(h), (QStringList{"x=Integer", "y=Byte", "z=Char"}));
  // A limit of 2 applies after the insertion and drops the two oldest entries.
  AddNameValueToHistory(QStringLiteral("w"), QStringLiteral("Word"), h, 2);
  EXPECT_EQ(HistoryManagerLines(h), (QStringList{"w=Word", "x=Integer"}));
}

TEST(HistoryManagerTest, HistoriesByTrimmedName) {
  THistoryManager m;
  // Asking for an unknown name creates its history. The reference stays tied to that name, and
  // later lookups ignore outer spaces and case.
  TStrings& units = m.GetHistory(QStringLiteral("  Units "));
  units.Add(QStringLiteral("SysUtils"));
  EXPECT_EQ(&m.GetHistory(QStringLiteral("Units")), &units);
  EXPECT_EQ(&m.GetHistory(QStringLiteral("UNITS")), &units);
  EXPECT_EQ(m.Count(), 1);
  // The check follows the trimming, so a name made of spaces counts as empty.
  EXPECT_THROW(m.GetHistory(QStringLiteral("   ")), EAssertionFailed);
  EXPECT_THROW(m.DeleteHistory(QString()), EAssertionFailed);

  TStringList replacement;
  replacement.SetStringList({"Classes", "Math"});
  m.SetHistory(QStringLiteral("Units"), replacement);
  EXPECT_EQ(HistoryManagerLines(m.GetHistory(QStringLiteral("Units"))), (QStringList{"Classes", "Math"}));

  m.GetHistory(QStringLiteral("#Project"));
  m.GetHistory(QStringLiteral("Search"));
  // "#" sorts before letters, which puts the project history at index 0 although "Units" was
  // created earlier.
  EXPECT_TRUE(m.IsPrjHistory(0));  // sorted: "#Project" first
  m.ClearPrjHistories();
  // Only "#Project" is removed; "Units" and "Search" remain.
  EXPECT_EQ(m.Count(), 2);
  m.DeleteHistory(QStringLiteral(" search"));
  EXPECT_EQ(m.Count(), 1);
  EXPECT_EQ(m.Name(0), "Units");
  m.Clear();
  EXPECT_EQ(m.Count(), 0);
}

// A history name becomes a registry key or part of an ini section name. A backslash would open
// another key level and a line break could start a new section, so both are refused, as are blank
// names. A forward slash is allowed. The emoji is a complete surrogate pair and passes; half of
// one does not.
TEST(HistoryManagerTest, StorableNames) {
  EXPECT_TRUE(IsStorableHistoryName(u"Parameters"));
  EXPECT_TRUE(IsStorableHistoryName(u"#C:/Projects/Foo.dproj"));
  EXPECT_FALSE(IsStorableHistoryName(u"..\\Other"));
  EXPECT_FALSE(IsStorableHistoryName(u"a\r\n[Section]"));
  EXPECT_FALSE(IsStorableHistoryName(u"  "));
  EXPECT_TRUE(IsStorableHistoryName(u"Emoji \U0001F600"));
  EXPECT_FALSE(IsStorableHistoryName(QString(QChar(0xD800))));
}

// --- registry -----------------------------------------------------------------------------------

class HistoryRegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's own name is part of the key, so tests never see each other's data.
    FKey = QStringLiteral("Software\\KyxTests\\Histories\\") +
           QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left, since TearDown would not have been
    // reached then.
    TRegistry().DeleteKey(u'\\' + FKey);
    FStore = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, FKey);
  }
  void TearDown() override { TRegistry().DeleteKey(u'\\' + FKey); }
  // Writes past THistoryManager, so a test can plant a history, such as one with a blank name,
  // that the manager would not store.
  void Store(const QString& Name, const QStringList& Entries) {
    TStringList h;
    h.SetStringList(Entries);
    FStore->WriteNamedHistory(QStringLiteral("History\\") + Name, h);
  }
  QString FKey;
  std::unique_ptr<TConfigStore> FStore;
};

TEST_F(HistoryRegistryTest, SaveAndLoadRoundTrip) {
  THistoryManager saved;
  saved.GetHistory(QStringLiteral("Units")).SetStringList({"SysUtils", "Classes"});
  saved.GetHistory(QStringLiteral("#Prj")).SetStringList({"p"});
  saved.SaveToConfig(*FStore, QStringLiteral("History"));
  TRegistry r;
  // Reads the raw values to fix the layout: one subkey per history, with the count and the entries
  // H0, H1 and so on stored as strings.
  ASSERT_TRUE(r.OpenKeyReadOnly(u'\\' + FKey + QStringLiteral("\\History\\Units")));
  EXPECT_EQ(r.ReadString(QStringLiteral("Count")), "2");
  EXPECT_EQ(r.ReadString(QStringLiteral("H1")), "Classes");
  r.CloseKey();

  THistoryManager loaded;
  loaded.GetHistory(QStringLiteral("Stale")).Add(QStringLiteral("x"));
  loaded.LoadFromConfig(*FStore, QStringLiteral("History"));
  EXPECT_EQ(loaded.Count(), 2);  // the stale history is gone
  EXPECT_EQ(HistoryManagerLines(loaded.GetHistory(QStringLiteral("Units"))), (QStringList{"SysUtils", "Classes"}));
  EXPECT_EQ(HistoryManagerLines(loaded.GetHistory(QStringLiteral("#Prj"))), QStringList{"p"});
}

TEST_F(HistoryRegistryTest, LoadKeepsAtMost60Entries) {
  Store(QStringLiteral("Long"), Numbered(80));
  THistoryManager m;
  m.LoadFromConfig(*FStore, QStringLiteral("History"));
  // The first 60 entries, e0 to e59, survive. The newest come first, so the oldest are lost.
  EXPECT_EQ(HistoryManagerLines(m.GetHistory(QStringLiteral("Long"))), Numbered(60));
}

TEST_F(HistoryRegistryTest, TamperedCountIsBoundedBeforeReading) {
  Store(QStringLiteral("Long"), {"a", "b"});
  // Claims far more entries than the two that exist. The count must be limited before the loop, or
  // loading would try about two billion reads.
  FStore->WriteString(QStringLiteral("History\\Long"), QStringLiteral("Count"), QStringLiteral("2147483647"));
  THistoryManager m;
  m.LoadFromConfig(*FStore, QStringLiteral("History"));
  const TStrings& h = m.GetHistory(QStringLiteral("Long"));
  ASSERT_EQ(h.Count(), GlobalMaxHistory);
  EXPECT_EQ(h[1], "b");
  // Values missing within the limited count are read as empty strings.
  EXPECT_EQ(h[2], "");
}

TEST_F(HistoryRegistryTest, BlankSubkeysAreSkipped) {
  // GetHistory raises an assertion for a blank name, so loading has to skip this key or it would
  // fail before reaching "Good".
  Store(QStringLiteral(" "), {"blank"});
  Store(QStringLiteral("Good"), {"g"});
  THistoryManager m;
  m.LoadFromConfig(*FStore, QStringLiteral("History"));
  EXPECT_EQ(m.Count(), 1);
  EXPECT_EQ(m.Name(0), "Good");
}

TEST_F(HistoryRegistryTest, NamesThatWouldReachOtherKeysAreNotStored) {
  THistoryManager m;
  m.GetHistory(QStringLiteral("a")).SetStringList({"mine"});
  // As a key path this would create "b" inside the key of history "a", mixing two histories; the
  // check for subkeys of "a" below covers it.
  m.GetHistory(QStringLiteral("a\\b")).SetStringList({"intruder"});
  // A leading backslash could make the path start at the root and leave the store's own key.
  m.GetHistory(QStringLiteral("\\Software")).SetStringList({"intruder"});
  m.SaveToConfig(*FStore, QStringLiteral("History"));
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(u'\\' + FKey + QStringLiteral("\\History")));
  TStringList keys;
  r.GetKeyNames(&keys);
  EXPECT_EQ(HistoryManagerLines(keys), QStringList{"a"});
  ASSERT_TRUE(r.OpenKeyReadOnly(u'\\' + FKey + QStringLiteral("\\History\\a")));
  r.GetKeyNames(&keys);
  EXPECT_EQ(keys.Count(), 0);
  EXPECT_EQ(r.ReadString(QStringLiteral("H0")), "mine");
}

TEST_F(HistoryRegistryTest, StoreKindsAreChecked) {
  test::TempDir dir;
  auto ini = TConfigStore::CreateFile(dir.File(QStringLiteral("h.ini")));
  THistoryManager m;
  // Loading and saving everything needs a registry store, while the project functions need a file
  // store; the wrong kind raises an assertion before any data moves.
  EXPECT_THROW(m.LoadFromConfig(*ini, QStringLiteral("History")), EAssertionFailed);
  EXPECT_THROW(m.SaveToConfig(*ini, QStringLiteral("History")), EAssertionFailed);
  EXPECT_THROW(m.LoadPrjHistories(*FStore, QStringLiteral("History")), EAssertionFailed);
}

// --- project histories in an ini file -------------------------------------------------------------

TEST(ProjectHistoryTest, SaveAndLoadThroughAnIniFile) {
  test::TempDir dir;
  const QString file = dir.File(QStringLiteral("project.ini"));
  {
    THistoryManager m;
    m.GetHistory(QStringLiteral("#Defines")).SetStringList({"DEBUG", "TRACE"});
    // The line break makes this name unfit for an ini section, so it is left out and the other
    // histories are still saved.
    m.GetHistory(QStringLiteral("#Bad\nName")).SetStringList({"x"});
    m.GetHistory(QStringLiteral("Global")).SetStringList({"g"});
    auto store = TConfigStore::CreateFile(file);
    m.SavePrjHistories(*store, QStringLiteral("Histories"));
    // A project-like name under another section must not be picked up when "Histories" is loaded.
    store->WriteString(QStringLiteral("Other\\#X"), QStringLiteral("Count"), QStringLiteral("1"));
    // Brings the data to disk, because the second store below reads the file afresh.
    store->Flush();
  }
  auto store = TConfigStore::CreateFile(file);
  TStringList sections;
  store->ReadSections(sections);
  EXPECT_EQ(HistoryManagerLines(sections), (QStringList{"Histories\\#Defines", "Other\\#X"}));
  THistoryManager m;
  m.GetHistory(QStringLiteral("#Defines")).SetStringList({"old"});
  m.GetHistory(QStringLiteral("Global")).SetStringList({"kept"});
  // The section is found in spite of the lower-case spelling. Loading replaces "#Defines" but
  // leaves "Global" alone, as it is not a project history.
  m.LoadPrjHistories(*store, QStringLiteral("histories"));
  EXPECT_EQ(m.Count(), 2);
  EXPECT_EQ(HistoryManagerLines(m.GetHistory(QStringLiteral("#Defines"))), (QStringList{"DEBUG", "TRACE"}));
  EXPECT_EQ(HistoryManagerLines(m.GetHistory(QStringLiteral("Global"))), QStringList{"kept"});
}

TEST(HistoryManagerTest, TheOneManager) {
  THistoryManager& m = HistoryManager();
  EXPECT_EQ(&HistoryManager(), &m);
  m.GetHistory(QStringLiteral("Shared")).Add(QStringLiteral("x"));
  // Ends the use of the current manager, so m must not be touched from here on. The next
  // HistoryManager call supplies an empty one.
  FinalizeHistoryManager();
  EXPECT_EQ(HistoryManager().Count(), 0);
  // Releases the manager created by the line above, so no shared state is left for other tests.
  FinalizeHistoryManager();
}

}  // namespace
}  // namespace kyx
