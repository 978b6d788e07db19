/*
 * Runs one set of tests against a settings store on top of an ini file and again on top of a
 * registry key, then checks details of each form on its own. Where a test is about persistence it
 * writes through FStore, calls Reopen to flush and build a new store on the same file or key, and
 * reads the values back from there. The registry tests look at the stored values through a
 * separate TRegistry object. The ini tests work on a file in a temporary folder and often compare
 * its raw bytes. The last test covers the conversion between sizes and stored percentages.
 */
#include "World/ConfigStore.h"

#include "Platform/Rtl/IntErrors.h"
#include "World/Kyx.InifileHelper.h"
#include "World/Kyx.Messaging.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QObject>

namespace kyx::configtest {

// Sample object for WriteObject and ReadObject. Its properties cover text, integer, boolean and
// floating point, plus two special cases: Build has no setter, and Session is declared STORED
// false. Q_OBJECT is what makes the properties visible at run time, which is why the moc output is
// included at the end.
class TToolSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Folder READ Folder WRITE SetFolder)
  Q_PROPERTY(int Depth READ Depth WRITE SetDepth)
  Q_PROPERTY(bool Recursive READ Recursive WRITE SetRecursive)
  Q_PROPERTY(double Zoom READ Zoom WRITE SetZoom)
  Q_PROPERTY(QString Build READ Build)
  Q_PROPERTY(int Session READ Session WRITE SetSession STORED false)

public:
  QString Folder() const { return FFolder; }
  void SetFolder(const QString& V) { FFolder = V; }
  int Depth() const { return FDepth; }
  void SetDepth(int V) { FDepth = V; }
  bool Recursive() const { return FRecursive; }
  void SetRecursive(bool V) { FRecursive = V; }
  double Zoom() const { return FZoom; }
  void SetZoom(double V) { FZoom = V; }
  QString Build() const { return QStringLiteral("b15"); }
  int Session() const { return FSession; }
  void SetSession(int V) { FSession = V; }

private:
  QString FFolder;
  // The defaults differ from the values the tests save (4, true, 1.25 and 99), so a load that did
  // nothing would be noticed.
  int FDepth = 1;
  bool FRecursive = false;
  double FZoom = 1;
  int FSession = 0;
};

namespace {

QStringList ConfigStoreLines(const TStrings& S) { return S.ToStringList(); }

// A string list holding Items.
std::unique_ptr<TStringList> List(const QStringList& Items) {
  // Callers pass *List({...}) directly as an argument; the temporary pointer lives until the end
  // of that full expression, so the list outlasts the call.
  auto l = std::make_unique<TStringList>();
  l->SetStringList(Items);
  return l;
}

// --- both back ends ---------------------------------------------------------------------------

enum class TBackEnd { Ini, Registry };

// Each TEST_P body runs once per back end. The fixture builds the right store in Reopen, so the
// tests themselves do not ask which one they have.
class ConfigStoreTest : public ::testing::TestWithParam<TBackEnd> {
protected:
  void SetUp() override {
    // The text of floating-point values depends on the default locale. Starting from the C locale
    // makes the decimal mark a point unless a test picks another locale; TearDown goes back to the
    // system locale.
    QLocale::setDefault(QLocale::c());
    // A parameterized test name ends in the back end, for example "NamedHistoryLayout/Ini". The
    // slash becomes an underscore, so each test and back end pair gets a key of its own.
    FKey = QStringLiteral("Software\\KyxTests\\ConfigStore\\") +
           QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).replace(u'/', u'_');
    // Values left by a run that was cut short would show up as extra sections or keys, so the key
    // is removed before the store opens.
    TRegistry().DeleteKey(u'\\' + FKey);
    Reopen();
  }
  void TearDown() override {
    // The store is released first so that it is no longer open on the key when the key is deleted.
    FStore.reset();
    TRegistry().DeleteKey(u'\\' + FKey);
    QLocale::setDefault(QLocale::system());
  }
  // Flushes the store and opens a new one on the same file or key.
  void Reopen() {
    // FStore is null on the first call from SetUp. Later the new store is built before the
    // assignment destroys the old one, so the flush has to come first for the written values to be
    // there.
    if (FStore) FStore->Flush();
    FStore = GetParam() == TBackEnd::Ini ? TConfigStore::CreateFile(FDir.File(QStringLiteral("settings.ini")))
                                         : TConfigStore::CreateRegistry(HKEY_CURRENT_USER, FKey);
  }
  // Tests compare this list as it stands, so the order in which the store reports its keys matters
  // as well as the names.
  QStringList Section(const QString& Name) {
    TStringList keys;
    FStore->ReadSection(Name, keys);
    return keys.ToStringList();
  }

  test::TempDir FDir;
  QString FKey;
  std::unique_ptr<TConfigStore> FStore;
};

// The lambda supplies the readable suffix of the test names, which SetUp also uses as part of the
// registry key.
INSTANTIATE_TEST_SUITE_P(BackEnds, ConfigStoreTest, ::testing::Values(TBackEnd::Ini, TBackEnd::Registry),
                         [](const auto& Info) { return Info.param == TBackEnd::Ini ? "Ini" : "Registry"; });

TEST_P(ConfigStoreTest, StringsAndIntegersPersist) {
  // The path holds \n and \t as plain characters; a reader that took every backslash as the start
  // of an escape would damage it.
  FStore->WriteString(QStringLiteral("Paths"), QStringLiteral("Root"), QStringLiteral("C:\\new\\table"));
  FStore->WriteInteger(QStringLiteral("Paths"), QStringLiteral("Depth"), -3);
  FStore->WriteString(QStringLiteral("Paths"), QStringLiteral("Bad"), QStringLiteral("12abc"));
  Reopen();
  // The lower-case section and key still find the value: names match without regard to case in
  // both back ends.
  EXPECT_EQ(FStore->ReadString(QStringLiteral("paths"), QStringLiteral("root"), QString()), "C:\\new\\table");
  EXPECT_EQ(FStore->ReadInteger(QStringLiteral("Paths"), QStringLiteral("Depth"), 0), -3);
  // Text that is not a number as a whole counts as no number, so the default 5 comes back and not
  // the leading 12.
  EXPECT_EQ(FStore->ReadInteger(QStringLiteral("Paths"), QStringLiteral("Bad"), 5), 5);
  EXPECT_EQ(FStore->ReadInteger(QStringLiteral("Paths"), QStringLiteral("Missing"), 8), 8);
  EXPECT_EQ(FStore->ReadString(QStringLiteral("Nowhere"), QStringLiteral("Root"), QStringLiteral("d")), "d");
}

TEST_P(ConfigStoreTest, SectionsKeysAndErasing) {
  FStore->WriteString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("1"));
  FStore->WriteString(QStringLiteral("A"), QStringLiteral("Y"), QStringLiteral("2"));
  FStore->WriteString(QStringLiteral("B"), QStringLiteral("Z"), QStringLiteral("3"));
  Reopen();
  TStringList sections;
  FStore->ReadSections(sections);
  EXPECT_EQ(ConfigStoreLines(sections), (QStringList{"A", "B"}));
  EXPECT_EQ(Section(QStringLiteral("A")), (QStringList{"X", "Y"}));
  FStore->EraseKey(QStringLiteral("A"), QStringLiteral("X"));
  FStore->EraseSection(QStringLiteral("B"));
  Reopen();
  EXPECT_EQ(Section(QStringLiteral("A")), QStringList{"Y"});
  // The list still holds A and B from the first call. Expecting A alone shows that ReadSections
  // replaces the content instead of adding to it.
  FStore->ReadSections(sections);
  EXPECT_EQ(ConfigStoreLines(sections), QStringList{"A"});
}

TEST_P(ConfigStoreTest, NamedHistoryLayout) {
  FStore->WriteNamedHistory(QStringLiteral("Units"), *List({"SysUtils", "Classes", "Windows"}));
  FStore->WriteNamedHistory(QStringLiteral("Units"), *List({"Forms", "Math"}));  // erases the old entries
  FStore->WriteNamedHistory(QStringLiteral("Empty"), TStringList());
  Reopen();
  // A history is one section with Count and entries numbered from zero: here Count=2, H0=Forms and
  // H1=Math. A leftover H2 from the first, longer list would make this fail.
  EXPECT_EQ(Section(QStringLiteral("Units")), (QStringList{"Count", "H0", "H1"}));
  EXPECT_EQ(FStore->ReadString(QStringLiteral("Units"), QStringLiteral("Count"), QString()), "2");
  // An empty history still writes Count=0, so its section exists and differs from one that was not
  // saved.
  EXPECT_EQ(Section(QStringLiteral("Empty")), QStringList{"Count"});
  EXPECT_EQ(FStore->ReadString(QStringLiteral("Empty"), QStringLiteral("Count"), QString()), "0");
  // The list starts with a stale entry to show that reading a history clears what was there.
  auto history = List({"stale"});
  FStore->ReadNamedHistory(QStringLiteral("Units"), *history);
  EXPECT_EQ(ConfigStoreLines(*history), (QStringList{"Forms", "Math"}));
}

TEST_P(ConfigStoreTest, MissingHistoryEntryReadsAsEmptyText) {
  // Count decides how many entries are read, not the keys present. The gap at H1 becomes empty
  // text, which keeps "c" at index 2.
  FStore->WriteString(QStringLiteral("H"), QStringLiteral("Count"), QStringLiteral("3"));
  FStore->WriteString(QStringLiteral("H"), QStringLiteral("H0"), QStringLiteral("a"));
  FStore->WriteString(QStringLiteral("H"), QStringLiteral("H2"), QStringLiteral("c"));
  TStringList history;
  FStore->ReadNamedHistory(QStringLiteral("H"), history);
  EXPECT_EQ(ConfigStoreLines(history), (QStringList{"a", "", "c"}));
}

TEST_P(ConfigStoreTest, StoredHistoryCountIsBoundedBeforeReading) {
  // The stored count is plain text and may hold any number; taken literally, this one would ask
  // for over two billion entries. The explicit limit gives 5, the default limit gives
  // MaxStoredHistoryCount, and the negative count further down gives an empty list.
  FStore->WriteString(QStringLiteral("H"), QStringLiteral("Count"), QStringLiteral("2147483647"));
  TStringList history;
  FStore->ReadNamedHistory(QStringLiteral("H"), history, 5);
  EXPECT_EQ(history.Count(), 5);
  FStore->ReadNamedHistory(QStringLiteral("H"), history);
  EXPECT_EQ(history.Count(), MaxStoredHistoryCount);
  FStore->WriteString(QStringLiteral("H"), QStringLiteral("Count"), QStringLiteral("-4"));
  FStore->ReadNamedHistory(QStringLiteral("H"), history);
  EXPECT_EQ(history.Count(), 0);
}

TEST_P(ConfigStoreTest, BlankHistoryNameIsABrokenInvariant) {
  TStringList history;
  // Two spaces count as blank just like an empty name, and reading refuses them as well as
  // writing. The error is an assertion because a blank name is a mistake of the caller, not bad
  // stored data.
  EXPECT_THROW(FStore->ReadNamedHistory(QStringLiteral("  "), history), EAssertionFailed);
  EXPECT_THROW(FStore->WriteNamedHistory(QString(), history), EAssertionFailed);
}

TEST_P(ConfigStoreTest, ObjectsPersistByTheirPublishedProperties) {
  TToolSettings saved;
  // The line break inside the value has to survive in the ini form too, where a value takes up one
  // line.
  saved.SetFolder(QStringLiteral("C:\\Projects\\first line\r\nsecond line"));
  saved.SetDepth(4);
  saved.SetRecursive(true);
  saved.SetZoom(1.25);
  saved.SetSession(99);
  FStore->WriteObject(&saved, QStringLiteral("Tool"));
  Reopen();
  // read-only properties are written too; not-stored ones are not
  EXPECT_EQ(Section(QStringLiteral("Tool")), (QStringList{"Build", "Depth", "Folder", "Recursive", "Zoom"}));
  // Booleans are stored as the word, not as 0 or 1.
  EXPECT_EQ(FStore->ReadString(QStringLiteral("Tool"), QStringLiteral("Recursive"), QString()), "True");
  TToolSettings loaded;
  FStore->ReadObject(&loaded, QStringLiteral("Tool"));
  EXPECT_EQ(loaded.Folder(), saved.Folder());
  EXPECT_EQ(loaded.Depth(), 4);
  EXPECT_TRUE(loaded.Recursive());
  // 1.25 has an exact binary form, so comparing the doubles for equality is fine here.
  EXPECT_EQ(loaded.Zoom(), 1.25);
  EXPECT_EQ(loaded.Session(), 0);

  // With true as the third argument, properties declared as not stored are written as well.
  FStore->WriteObject(&saved, QStringLiteral("Forced"), true);
  EXPECT_TRUE(Section(QStringLiteral("Forced")).contains(QStringLiteral("Session")));
}

TEST_P(ConfigStoreTest, ReadObjectLeavesPropertiesWithoutKeysAsTheyAre) {
  // Depth is the one property with a key here; Folder and Zoom are given values other than their
  // defaults, so a reset would show up just like a wrong read.
  FStore->WriteString(QStringLiteral("Tool"), QStringLiteral("Depth"), QStringLiteral("7"));
  TToolSettings s;
  s.SetFolder(QStringLiteral("kept"));
  s.SetZoom(3);
  int errors = 0;
  // The handler captures a local counter by reference, so it is unsubscribed before the test
  // returns.
  const int id = TErrorDialogMessage::Subscribe([&](TObject*, TMessageBase&) { ++errors; });
  FStore->ReadObject(&s, QStringLiteral("Tool"));
  TErrorDialogMessage::Unsubscribe(id, true);
  EXPECT_EQ(s.Depth(), 7);
  EXPECT_EQ(s.Folder(), "kept");
  EXPECT_EQ(s.Zoom(), 3);
  EXPECT_EQ(errors, 0);  // the read-only Build keeps its value without a complaint
}

TEST_P(ConfigStoreTest, ObjectFloatsWrittenUnderAnotherLocaleStillLoad) {
  // Writing under the French locale stores the decimal comma, "0,5". The load further down runs
  // under the C locale, whose decimal mark is a point, and must still arrive at 0.5.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  TToolSettings saved;
  saved.SetZoom(0.5);
  FStore->WriteObject(&saved, QStringLiteral("Tool"));
  EXPECT_EQ(FStore->ReadString(QStringLiteral("Tool"), QStringLiteral("Zoom"), QString()), "0,5");
  QLocale::setDefault(QLocale::c());
  TToolSettings loaded;
  FStore->ReadObject(&loaded, QStringLiteral("Tool"));
  EXPECT_EQ(loaded.Zoom(), 0.5);
}

// --- the registry form ----------------------------------------------------------------------

TEST(ConfigStoreRegistryTest, SectionsAreSubkeysWithStringValues) {
  const QString key = QStringLiteral("Software\\KyxTests\\ConfigStoreLayout");
  TRegistry().DeleteKey(u'\\' + key);
  auto store = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, key);
  EXPECT_EQ(store->FileName(), key);
  // The backslash in the section name makes a nested subkey: History with Units below it.
  store->WriteInteger(QStringLiteral("History\\Units"), QStringLiteral("Count"), 1);
  store->WriteString(QStringLiteral("History\\Units"), QStringLiteral("H0"), QStringLiteral("Forms"));
  TRegistry r;
  // The store has not been flushed, yet a second registry object already sees its values.
  ASSERT_TRUE(r.OpenKeyReadOnly(u'\\' + key + QStringLiteral("\\History\\Units")));
  // The integer is stored as a string value, the same text that the ini form would hold.
  EXPECT_EQ(r.GetDataType(QStringLiteral("Count")), rdString);
  EXPECT_EQ(r.ReadString(QStringLiteral("Count")), "1");
  EXPECT_EQ(r.ReadString(QStringLiteral("H0")), "Forms");
  r.CloseKey();
  TRegistry().DeleteKey(u'\\' + key);
}

TEST(ConfigStoreRegistryTest, ReadingNeverCreatesKeys) {
  const QString key = QStringLiteral("Software\\KyxTests\\NotThere");
  TRegistry().DeleteKey(u'\\' + key);
  auto store = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, key);
  TStringList history;
  store->ReadNamedHistory(QStringLiteral("H"), history);
  EXPECT_EQ(store->ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), "d");
  // Neither creating the store nor reading a history and a value from it may bring the key into
  // being.
  EXPECT_FALSE(TRegistry().KeyExists(u'\\' + key));
}

// --- the ini form -------------------------------------------------------------------------------

class Utf8IniFileTest : public ::testing::Test {
protected:
  // These helpers reach the file without going through TUtf8IniFile, so tests can prepare and
  // compare exact bytes.
  QString Name() const { return FDir.File(QStringLiteral("file.ini")); }
  QByteArray Bytes() const { return FDir.Read(QStringLiteral("file.ini")); }
  void Write(const QByteArray& B) const { FDir.Write(QStringLiteral("file.ini"), B); }
  test::TempDir FDir;
};

TEST_F(Utf8IniFileTest, WritesBomEmptyFirstLineAndSections) {
  {
    TUtf8IniFile ini(Name());
    ini.WriteString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("1"));
    ini.UpdateFile();
    // UpdateFile clears the modified flag once the file is written.
    EXPECT_FALSE(ini.Modified());
  }
  // The layout is the three-byte UTF-8 mark, an empty line, the section line, its values and an
  // empty line after them. Loading and saving again without a change must give the same bytes, so
  // empty lines must not pile up.
  const QByteArray expected("\xEF\xBB\xBF\r\n[A]\r\nX=1\r\n\r\n");
  EXPECT_EQ(Bytes(), expected);
  TUtf8IniFile again(Name());
  again.UpdateFile();
  EXPECT_EQ(Bytes(), expected);
}

TEST_F(Utf8IniFileTest, EveryValueReadsBackAndTheFileKeepsOneLinePerValue) {
  // Each value is hard for a format of one line per value: real line breaks of all three kinds,
  // blanks at either end that plain parsing would trim, quotes, text that already looks quoted or
  // escaped, empty text, and the characters that mark keys, comments and sections.
  const QStringList values = {QStringLiteral("C:\\new\\table"), QStringLiteral("line 1\r\nline 2\nline 3\r"),
                              QStringLiteral("\"quoted\""),      QStringLiteral("  leading"),
                              QStringLiteral("trailing\t"),      QStringLiteral("\\"),
                              QStringLiteral("x\\ny"),           QStringLiteral("\"\\r\""),
                              QString(),                         QStringLiteral("a=b; [c]"),
                              QStringLiteral("\"half")};
  {
    TUtf8IniFile ini(Name());
    for (int i = 0; i < values.size(); ++i) ini.WriteString(QStringLiteral("S"), u'K' + QString::number(i), values[i]);
    ini.UpdateFile();
  }
  TUtf8IniFile ini(Name());
  // The default "?" tells a missing key apart from the empty value stored under K8.
  for (int i = 0; i < values.size(); ++i)
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), u'K' + QString::number(i), QStringLiteral("?")), values[i]) << i;
  const QString text = QString::fromUtf8(Bytes());
  // The 11 values give 11 key lines and 11 + 3 = 14 line ends in total, so no stored value spills
  // onto a second line.
  EXPECT_EQ(text.count(QStringLiteral("\r\nK")), values.size());
  EXPECT_EQ(text.count(u'\n'), values.size() + 3);  // empty first line, section line, empty line after it
  // Values that would read back correctly as they are go into the file unchanged, backslashes
  // included.
  EXPECT_TRUE(text.contains(QStringLiteral("\r\nK0=C:\\new\\table\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\r\nK6=x\\ny\r\n")));
}

TEST_F(Utf8IniFileTest, ReadsFilesWrittenElsewhere) {
  // UTF-16 with byte-order mark
  QByteArray utf16("\xFF\xFE");
  // The text is appended as two bytes per UTF-16 unit in the machine's own byte order, which
  // agrees with the FF FE mark on little-endian machines.
  const QString text16 = QStringLiteral("[Größe]\r\nBreite=12\r\n");
  utf16.append(reinterpret_cast<const char*>(text16.utf16()), text16.size() * 2);
  Write(utf16);
  EXPECT_EQ(TUtf8IniFile(Name()).ReadString(QStringLiteral("größe"), QStringLiteral("Breite"), QString()), "12");
  // Windows-1252 without mark, blanks around "=", keys before any section
  Write("orphan=1\r\n[Caf\xE9]\r\n  Name = Jos\xE9  \r\n");
  TUtf8IniFile ini(Name());
  // The lone byte E9 is not valid UTF-8, so the file has to be read in the Windows code page to
  // give é. The blanks around the name and the value are dropped.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Café"), QStringLiteral("Name"), QString()), "José");
  TStringList sections;
  ini.ReadSections(sections);
  // The key in front of the first section belongs to no section and adds no name to the list.
  EXPECT_EQ(ConfigStoreLines(sections), QStringList{"Café"});
}

TEST_F(Utf8IniFileTest, CommentsAndOtherLinesSurviveARewrite) {
  Write("[S]\r\n; a comment\r\nA=1\r\nno equals sign here\r\n=Variant\r\n[T]\r\nB=2\r\n[s]\r\nC=3\r\n");
  TUtf8IniFile ini(Name());
  TStringList keys;
  // The comment, the line without an equals sign and the line with nothing before it are not
  // reported as keys.
  ini.ReadSection(QStringLiteral("S"), keys);
  EXPECT_EQ(ConfigStoreLines(keys), (QStringList{"A", "C"}));  // the second [s] joins the first
  // No value was changed, yet UpdateFile writes the file: the mark and the empty first line
  // appear.
  ini.UpdateFile();
  // The lines stay as written; the second [s] keeps its line and goes with the first.
  EXPECT_EQ(Bytes(), QByteArray("\xEF\xBB\xBF\r\n[S]\r\n; a comment\r\nA=1\r\nno equals sign here\r\n=Variant\r\n"
                               "[s]\r\nC=3\r\n[T]\r\nB=2\r\n"));
}

TEST_F(Utf8IniFileTest, NamesCompareWithoutCaseUnlessCaseSensitive) {
  TUtf8IniFile ini(Name());
  ini.WriteString(QStringLiteral("Map"), QStringLiteral("a"), QStringLiteral("lower"));
  // Both names differ from the first write in case alone, so this replaces the value instead of
  // adding a second one.
  ini.WriteString(QStringLiteral("MAP"), QStringLiteral("A"), QStringLiteral("upper"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("map"), QStringLiteral("a"), QString()), "upper");
  // The first object has not called UpdateFile, so this one starts without its values.
  TUtf8IniFile sensitive(Name());
  sensitive.SetCaseSensitive(true);
  sensitive.WriteString(QStringLiteral("Map"), QStringLiteral("a"), QStringLiteral("lower"));
  sensitive.WriteString(QStringLiteral("Map"), QStringLiteral("A"), QStringLiteral("upper"));
  EXPECT_EQ(sensitive.ReadString(QStringLiteral("Map"), QStringLiteral("a"), QString()), "lower");
  EXPECT_EQ(sensitive.ReadString(QStringLiteral("Map"), QStringLiteral("A"), QString()), "upper");
  EXPECT_EQ(sensitive.ReadString(QStringLiteral("MAP"), QStringLiteral("A"), QStringLiteral("none")), "none");
}

TEST_F(Utf8IniFileTest, NamesThatNoLineCanHoldAreRefused) {
  TUtf8IniFile ini(Name());
  // None of these names would read back as written: a line break splits the line, a leading blank
  // is trimmed, an equals sign ends the key early, a semicolon starts a comment, and an empty key
  // is no key.
  const std::pair<QString, QString> bad[] = {
      {QStringLiteral("S\r\nX"), QStringLiteral("K")}, {QStringLiteral(" S"), QStringLiteral("K")},
      {QStringLiteral("S"), QString()},               {QStringLiteral("S"), QStringLiteral("a=b")},
      {QStringLiteral("S"), QStringLiteral("K\n")},   {QStringLiteral("S"), QStringLiteral(";K")},
      {QStringLiteral("S"), QStringLiteral(" K")}};
  for (const auto& [section, key] : bad)
    EXPECT_THROW(ini.WriteString(section, key, QStringLiteral("v")), EIniFileException)
        << section.toStdString() << "/" << key.toStdString();
  // The names are checked before anything changes, so a refused write does not mark the file as
  // modified.
  EXPECT_FALSE(ini.Modified());
}

TEST_F(Utf8IniFileTest, FileThatCannotBeWrittenRaises) {
  QDir(FDir.Path()).mkpath(QStringLiteral("file.ini"));  // a folder in the way
  // Opening the object on a path taken by a folder raises nothing; the error comes with
  // UpdateFile.
  TUtf8IniFile ini(Name());
  ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
  EXPECT_THROW(ini.UpdateFile(), EIniFileException);
}

TEST_F(Utf8IniFileTest, StoreCreatesItsFileOnlyWhenFlushed) {
  const QString name = FDir.File(QStringLiteral("sub/new.ini"));
  {
    auto store = TConfigStore::CreateFile(name);
    // The store goes out of scope without Flush, so this value is dropped and no file appears.
    store->WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
  }
  EXPECT_FALSE(QFile::exists(name));
  auto store = TConfigStore::CreateFile(name);
  // Flush creates the file even though nothing was written to this store.
  store->Flush();
  EXPECT_TRUE(QFile::exists(name));
  // A store without a file name accepts values, and Flush passes without an error.
  auto unnamed = TConfigStore::CreateFile(QString());
  unnamed->WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
  EXPECT_NO_THROW(unnamed->Flush());
}

// --- percent sizes ------------------------------------------------------------------------------

TEST_F(Utf8IniFileTest, PercentSizes) {
  TUtf8IniFile ini(Name());
  // Sizes are stored in hundredths of a percent: 200 * 10000 / 800 = 2500. Reading against a total
  // of 1000 gives 2500 * 1000 / 10000 = 250.
  WritePercent(ini, QStringLiteral("S"), QStringLiteral("P"), 800, 200);
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("P"), QString()), "2500");
  EXPECT_EQ(ReadPercent(ini, QStringLiteral("S"), QStringLiteral("P"), 1000, 0), 250);
  // A total of zero allows no percentage, so the size itself is stored and read back unchanged.
  WritePercent(ini, QStringLiteral("S"), QStringLiteral("Z"), 0, 321);
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Z"), QString()), "321");
  EXPECT_EQ(ReadPercent(ini, QStringLiteral("S"), QStringLiteral("Z"), 0, 5), 321);
  // ties round to even: 1 of 8000 is 1.25 -> 1; 3 of 8000 is 3.75 -> 4; 5 of 4000 is 12.5 -> 12
  const std::tuple<int, int, const char*> rounding[] = {{8000, 1, "1"}, {8000, 3, "4"}, {4000, 5, "12"}, {4000, 7, "18"}};
  // The last pair is the other tie: 7 of 4000 is 17.5 and goes up to 18, while 12.5 goes down to
  // 12. Rounding halves up would give 13 there.
  for (const auto& [total, value, stored] : rounding) {
    WritePercent(ini, QStringLiteral("S"), QStringLiteral("R"), total, value);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("R"), QString()), QString::fromLatin1(stored));
  }
  // a missing value: the default converted both ways
  EXPECT_EQ(ReadPercent(ini, QStringLiteral("S"), QStringLiteral("Missing"), 400, 100), 100);
  // 300000 * 10000 / 1 is 3000000000, more than an int can hold, so the write raises instead of
  // wrapping around.
  EXPECT_THROW(WritePercent(ini, QStringLiteral("S"), QStringLiteral("P"), 1, 300000), EIntOverflow);
  // By the same arithmetic the result, 2000000, would fit an int, but the product 2000000000 * 10
  // does not, and the read raises.
  ini.WriteInteger(QStringLiteral("S"), QStringLiteral("Big"), 2000000000);
  EXPECT_THROW(ReadPercent(ini, QStringLiteral("S"), QStringLiteral("Big"), 10, 0), EIntOverflow);
}

}  // namespace
}  // namespace kyx::configtest

#include "ConfigStoreTests.moc"
